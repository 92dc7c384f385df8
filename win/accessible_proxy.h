#pragma once

#include "lean_windows.h"

#include <oleacc.h>

#include <functional>
#include <string>

// What a control tells a screen reader beyond what Windows' standard
// object for its window knows: its name and, for an LED, that it is a
// check box that is lit or not and whose default action toggles it.
struct TAccessibleFacts {
    std::function<std::wstring()> Name;
    // Empty for a control that keeps its standard role, state and action.
    std::function<bool()> Checked;
    std::function<void()> Toggle;
};

// Answers WM_GETOBJECT for OBJID_CLIENT with the standard object of
// `window`, overridden by `facts`; 0 for anything else.
LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, const TAccessibleFacts& facts);
