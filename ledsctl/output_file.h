#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ledsctl {

// Writes `bytes` as the file at `path` (UTF-8) whole or not at all
// (ReplaceWholeFile). What is there and no regular file (a device, a pipe)
// is written into instead. The reason when it could not.
std::string WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace ledsctl
