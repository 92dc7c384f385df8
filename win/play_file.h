#pragma once

#include "animation/frame.h"

#include <string>
#include <variant>
#include <vector>

namespace win {

// A play file on disk, read and written whole: what the window opens and
// saves. The format is animation/play_format.h's.

// The frames of the file at `path`, or why there are none, worded for the
// user ("line 3: ..." for a refused line).
std::variant<std::vector<animation::Frame>, std::wstring> ReadPlayFile(const std::wstring& path);

// Writes `frames` to `path` atomically: into a new file in the same folder,
// flushed to the disk, which then replaces `path` in one step. On a
// failure, `path` is as it was, the new file is gone, and the answer says
// why; empty on success.
std::wstring WritePlayFile(const std::wstring& path, const std::vector<animation::Frame>& frames);

// The file's name without its folder, for the title and the messages.
std::wstring FileName(const std::wstring& path);

} // namespace win
