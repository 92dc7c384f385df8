#pragma once

#include <string>
#include <vector>

namespace ledsctl {

// One run of ledsctl on the arguments after the program's name (UTF-8):
// parses them, carries the command out on the platform's devices, and
// returns the exit code. Output that could not be written is a failed
// transfer too: read's report, once taken from the device, is lost.
int RunProgram(const std::vector<std::string>& words);

// What main() returns for a usage error found before RunProgram, after
// printing `message` as every usage error is printed.
int UsageFailure(const std::string& message);

} // namespace ledsctl
