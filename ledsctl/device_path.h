#pragma once

#include <string>

namespace ledsctl {

// True when `given`, what --device says, names the node `listed`, as list
// prints it. On Linux any path that resolves to the listed node does (a
// udev rule's symlink, "/dev/../dev/hidraw0"); on Windows the interface
// path in any letter case, with either the \\?\ or the \\.\ prefix.
bool NamesNode(const std::string& given, const std::string& listed);

} // namespace ledsctl
