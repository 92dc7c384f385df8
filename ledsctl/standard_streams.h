#pragma once

#include <cstdio>
#include <string_view>

namespace ledsctl {

// Writes `text` to `out`, standard output. The first write that fails
// prints "PROGRAM: standard output: REASON" to standard error, with the
// system's reason, once; after it nothing more is written. False once
// anything written was lost.
bool WriteOutput(std::FILE* out, std::string_view text, const char* program = "ledsctl");

// Flushes and closes standard output. When anything written to it was
// lost, prints "PROGRAM: standard output: REASON" to standard error,
// unless WriteOutput told it already, and returns false.
bool CloseStandardOutput(const char* program);

} // namespace ledsctl
