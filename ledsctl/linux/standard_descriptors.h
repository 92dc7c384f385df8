#pragma once

namespace ledsctl {

// Opens the null device on each of descriptors 0 to 2 that is closed, in
// the mode that makes its use fail (read-only for output, write-only for
// input): no device node or socket the program opens later takes their
// place, and output to a closed standard output still fails. Call first.
void GuardStandardDescriptors();

} // namespace ledsctl
