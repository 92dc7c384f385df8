#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace windows_common {

// Replaces the file at `path`, or makes it, with `bytes` in one step:
// written to a new file in the same folder, flushed to the disk, which
// then replaces `path` (MoveFileExW, write-through). On a failure `path`
// is as it was, the new file is gone, and the answer says why in Windows'
// words; empty on success. A read-only file is refused, as Windows itself
// refuses to replace one (Wine run by root would not).
std::wstring ReplaceWholeFile(const std::wstring& path, std::span<const std::uint8_t> bytes);

// The bytes of the file at `path`, or why there are none: Windows' words,
// or TooLarge when it holds more than `limit` bytes (nothing is read then).
struct WholeFile {
    std::string Bytes;
    std::wstring Why;
    bool TooLarge = false;
    bool Ok() const { return Why.empty() && !TooLarge; }
};
WholeFile ReadWholeFile(const std::wstring& path, std::size_t limit);

} // namespace windows_common
