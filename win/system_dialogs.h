#pragma once

#include "windows_common/lean_windows.h"

#include "animation/file_format.h"

#include <shellapi.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win {

// What the window asks of Windows beyond its own controls: the common file
// dialogs (comdlg32), dropped files (shell32), the clipboard's text and
// pictures, and a small dialog for a frame's hold. The DLLs are loaded when first needed,
// not before the first frame.

// The file to open or to save as, chosen in the common dialog; nothing when
// the user cancelled. `current` is where the dialog starts.
std::optional<std::wstring> AskOpenPath(HWND owner, const std::wstring& current);
std::optional<std::wstring> AskSavePath(HWND owner, const std::wstring& current);

// A file to import from or export to, chosen in the common dialog among
// the core's formats (animation::Formats(): those read, or those written),
// and the format of the filter chosen there (none for "All files"). The
// dialog starts in `current`'s folder with no name.
struct ChosenFile {
    std::wstring Path;
    std::optional<animation::FileFormat> Filter;
};
std::optional<ChosenFile> AskImportPath(HWND owner, const std::wstring& current);
std::optional<ChosenFile> AskExportPath(HWND owner, const std::wstring& current);

// The files of a WM_DROPFILES, which this releases.
std::vector<std::wstring> DroppedFiles(HDROP drop);

// The clipboard's text (CF_UNICODETEXT), or nothing when it holds none.
std::optional<std::wstring> ClipboardText(HWND owner);
bool SetClipboardText(HWND owner, const std::wstring& text);

// The clipboard's picture as a file of the core's: a registered "PNG"
// format's bytes as they are, else a CF_DIBV5 or CF_DIB as the bitmap file
// it is the body of; nothing when it holds none of them. At most one byte
// more than a picture file may have is taken, so that the core refuses
// what is larger.
struct ClipboardPicture {
    animation::FileFormat Format = animation::FileFormat::Png;
    std::vector<std::uint8_t> Bytes;
};
std::optional<ClipboardPicture> ClipboardPictureFile(HWND owner);

// A hold typed in milliseconds, empty for none; nothing when cancelled.
// `current` is what the field starts with.
std::optional<std::optional<std::chrono::milliseconds>> AskHold(HWND owner,
                                                                std::optional<std::chrono::milliseconds> current);

} // namespace win
