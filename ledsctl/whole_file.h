#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace ledsctl {

// The file system's path for a name given in UTF-8, as ledsctl has every
// argument: Windows names its files in UTF-16, so a std::string alone
// would go through the ANSI code page there.
std::filesystem::path PathOfUtf8(const std::string& utf8);

// Replaces the regular file at `target`, or makes it, with `bytes` in one
// step: written to a new file of its own name in the same folder, forced
// to the disk, then renamed over `target`. A crash, a full disk or a
// failed write leaves the old file as it was and no new file behind. A
// replaced file keeps its permissions. The reason when it could not.
std::string ReplaceWholeFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

} // namespace ledsctl
