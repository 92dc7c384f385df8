#pragma once

#include "windows_common/lean_windows.h"

namespace win {

// Answers WM_GETOBJECT for the LEDs window's client object: its controls
// as children in the order the form is read (row by row, each row's
// LEDs then its field; then the push buttons), not in the order the
// windows were made; 0 for anything else.
LRESULT AnswerLedsWindowGetObject(HWND window, WPARAM wParam, LPARAM lParam);

} // namespace win
