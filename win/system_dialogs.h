#pragma once

#include "windows_common/lean_windows.h"

#include <shellapi.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace win {

// What the window asks of Windows beyond its own controls: the common file
// dialogs (comdlg32), dropped files (shell32), the clipboard's text and a
// small dialog for a frame's hold. The DLLs are loaded when first needed,
// not before the first frame.

// The file to open or to save as, chosen in the common dialog; nothing when
// the user cancelled. `current` is where the dialog starts.
std::optional<std::wstring> AskOpenPath(HWND owner, const std::wstring& current);
std::optional<std::wstring> AskSavePath(HWND owner, const std::wstring& current);

// The files of a WM_DROPFILES, which this releases.
std::vector<std::wstring> DroppedFiles(HDROP drop);

// The clipboard's text (CF_UNICODETEXT), or nothing when it holds none.
std::optional<std::wstring> ClipboardText(HWND owner);
bool SetClipboardText(HWND owner, const std::wstring& text);

// A hold typed in milliseconds, empty for none; nothing when cancelled.
// `current` is what the field starts with.
std::optional<std::optional<std::chrono::milliseconds>> AskHold(HWND owner,
                                                                std::optional<std::chrono::milliseconds> current);

} // namespace win
