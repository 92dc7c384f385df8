#pragma once

#include "animation/file_format.h"
#include "animation/frame.h"

#include <string>
#include <variant>
#include <vector>

namespace win {

// Files on disk, read and written whole: what the window opens and saves.
// Their formats are the animation room's.

// What Open read: the frames, and whether the file was a play file (the
// work's own, which Save may write over) or a picture or another editor's.
struct OpenedFile {
    std::vector<animation::Frame> Frames;
    bool PlayFile = true;
};

// The frames of the file at `path` in any format the core reads, chosen by
// its rule (animation::ChooseFormat, `otherwise` when neither the bytes nor
// the name tell), or why there are none, worded for the user ("line 3: ..."
// for a refused line).
std::variant<OpenedFile, std::wstring> ReadAnimationFile(const std::wstring& path,
                                                         animation::FileFormat otherwise = animation::FileFormat::Play);

// Writes `frames` to `path` atomically: into a new file in the same folder,
// flushed to the disk, which then replaces `path` in one step. On a
// failure, `path` is as it was, the new file is gone, and the answer says
// why; empty on success.
std::wstring WritePlayFile(const std::wstring& path, const std::vector<animation::Frame>& frames);
// The same for a file of any format the core writes (animation::WriteAnimation);
// also why the frames cannot be written in it.
std::wstring WriteAnimationFile(const std::wstring& path, animation::FileFormat format,
                                const std::vector<animation::Frame>& frames);

// The file's name without its folder, for the title and the messages.
std::wstring FileName(const std::wstring& path);

} // namespace win
