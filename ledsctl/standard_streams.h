#pragma once

namespace ledsctl {

// Flushes and closes standard output. When anything written to it was
// lost, prints "PROGRAM: standard output: REASON" to standard error and
// returns false.
bool CloseStandardOutput(const char* program);

} // namespace ledsctl
