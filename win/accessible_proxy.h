#pragma once

#include "windows_common/lean_windows.h"

#include <oleacc.h>

#include <functional>
#include <string>
#include <vector>

namespace win {

// What a control tells a screen reader beyond what Windows' standard
// object for its window knows. Each fact left empty keeps the standard
// object's answer.
struct AccessibleFacts {
    std::function<std::wstring()> Name;
    std::wstring Description;
    LONG Role = 0;
    // A check button's lit state; its standard state loses "checked" and
    // "focusable".
    std::function<bool()> Checked;
    // The default action: its name and what it does.
    std::wstring DefaultAction;
    std::function<void()> DoDefaultAction;
    // The child windows in the order a screen reader reads them; each is
    // handed out as its own client object.
    std::function<std::vector<HWND>()> Children;
    // Or elements the object answers for itself, children 1 to ItemCount()
    // (a virtual list's items): each one's name, and whether it is the
    // selected one.
    std::function<LONG()> ItemCount;
    std::function<std::wstring(LONG item)> ItemName;
    std::function<bool(LONG item)> ItemSelected;
    // Where an item is on the screen, for a magnifier or a reader that
    // follows it; false when it has no place (scrolled out, gone).
    std::function<bool(LONG item, RECT& screen)> ItemLocation;
    LONG ItemRole = 0;
};

// Answers WM_GETOBJECT for OBJID_CLIENT with the standard object of
// `window`, overridden by `facts`; 0 for anything else.
LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, const AccessibleFacts& facts);

} // namespace win
