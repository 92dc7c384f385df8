/*
 * Builds the menu bar, the accelerator table and the shortcuts help from one set of item tables,
 * so that a key shown in the menu, the key that works and the key in the help come from the same
 * entry. Create turns the tables into popups, while CreateAccelerators and ShortcutsText walk them
 * through ForEachItem. The transforms have a table of their own because they appear twice, for the
 * current frame and for every frame.
 */
#include "win/leds_menu.h"

#include <array>
#include <vector>

namespace win {

namespace leds_menu {

namespace {

// VirtualKey and Shown are independent: a VirtualKey of 0 makes no accelerator, and a null Shown
// leaves the key out of the menu and the help.
struct Key {
    BYTE Modifiers; // FCONTROL, FSHIFT, FALT
    WORD VirtualKey;
    const wchar_t* Shown; // as the item shows it
};

// An entry without Text is a separator, and its Id is then unused.
struct Item {
    WORD Id;
    const wchar_t* Text;
    Key Keys{};
};

constexpr BYTE kCtrl = FCONTROL, kCtrlShift = FCONTROL | FSHIFT;

// No key here is one the form uses: Tab, Shift+Tab, Space, Enter, the
// arrows, Home and End, Delete and Backspace stay the fields' and buttons'.
const std::vector<Item> kFile = {
    {kNew, L"&New", {kCtrl, 'N', L"Ctrl+N"}},
    {kOpen, L"&Open...", {kCtrl, 'O', L"Ctrl+O"}},
    {kSave, L"&Save", {kCtrl, 'S', L"Ctrl+S"}},
    {kSaveAs, L"Save &As...", {kCtrlShift, 'S', L"Ctrl+Shift+S"}},
    {0, nullptr},
    {kImport, L"&Import..."},
    {kExport, L"&Export...", {kCtrl, 'E', L"Ctrl+E"}},
    {0, nullptr},
    {kExit, L"E&xit", {0, 0, L"Alt+F4"}}, // the system menu's key: no accelerator
};
const std::vector<Item> kTransformItems = {
    {kInvert, L"&Invert", {kCtrl, 'I', L"Ctrl+I"}},
    {kShiftUp, L"Shift &up"},
    {kShiftDown, L"Shift &down"},
    {kShiftLeft, L"Shift &left"},
    {kShiftRight, L"Shift &right"},
    {kRotateLeft, L"Rotate le&ft", {kCtrl, 'L', L"Ctrl+L"}},
    {kRotateRight, L"Rotate ri&ght", {kCtrl, 'R', L"Ctrl+R"}},
    {kFlipLeftRight, L"Flip left-rig&ht"},
    {kFlipTopBottom, L"Flip &top-bottom"},
};
const std::vector<Item> kEdit = {
    {kUndo, L"&Undo", {kCtrl, 'Z', L"Ctrl+Z"}}, {kRedo, L"&Redo", {kCtrl, 'Y', L"Ctrl+Y"}},   {0, nullptr},
    {kCopy, L"&Copy", {kCtrl, 'C', L"Ctrl+C"}}, {kPaste, L"&Paste", {kCtrl, 'V', L"Ctrl+V"}}, {0, nullptr},
};
const std::vector<Item> kFrames = {
    {kNewFrame, L"&New frame", {kCtrl, 'M', L"Ctrl+M"}},
    {kDuplicateFrame, L"&Duplicate", {kCtrl, 'D', L"Ctrl+D"}},
    {kDeleteFrame, L"De&lete", {kCtrlShift, VK_DELETE, L"Ctrl+Shift+Del"}},
    {0, nullptr},
    {kMoveEarlier, L"Move &earlier", {kCtrlShift, VK_PRIOR, L"Ctrl+Shift+PgUp"}},
    {kMoveLater, L"Move &later", {kCtrlShift, VK_NEXT, L"Ctrl+Shift+PgDn"}},
    {kPreviousFrame, L"&Previous", {0, VK_PRIOR, L"PgUp"}},
    {kNextFrame, L"Ne&xt", {0, VK_NEXT, L"PgDn"}},
    {0, nullptr},
    {kHoldTime, L"&Hold time...", {kCtrl, 'H', L"Ctrl+H"}},
    {kPlay, L"&Play", {0, VK_F5, L"F5"}},
    {kLoop, L"L&oop"},
};
const std::vector<Item> kHelp = {
    {kShortcuts, L"&Keyboard shortcuts", {0, VK_F1, L"F1"}},
    {kAbout, L"&About LEDs"},
};

std::wstring Shown(const Item& item)
{
    std::wstring text = item.Text;
    if (item.Keys.Shown)
        text += std::wstring(L"\t") + item.Keys.Shown;
    return text;
}

// The caller owns the popup until it is appended with MF_POPUP; from then on it is destroyed with
// the menu that holds it.
HMENU Popup(const std::vector<Item>& items)
{
    HMENU menu = ::CreatePopupMenu();
    for (const Item& item : items) {
        if (!item.Text)
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        else
            ::AppendMenuW(menu, MF_STRING, item.Id, Shown(item).c_str());
    }
    return menu;
}

// The order of the tables here is the order of the lines in the shortcuts help. Separators are
// skipped, so a visitor may use Text unchecked.
template <typename Visit> void ForEachItem(Visit visit)
{
    for (const auto* items : {&kFile, &kEdit, &kTransformItems, &kFrames, &kHelp})
        for (const Item& item : *items)
            if (item.Text)
                visit(item);
}

} // namespace

HMENU Create()
{
    HMENU bar = ::CreateMenu();
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(Popup(kFile)), L"&File");
    HMENU edit = Popup(kEdit);
    for (const Item& item : kTransformItems)
        ::AppendMenuW(edit, MF_STRING, item.Id, Shown(item).c_str());
    HMENU every = ::CreatePopupMenu();
    // The plain text without the key, since the keys act on the current frame only. The identifier
    // keeps the distance from kInvert: kShiftUp, 112, becomes 150 + (112 - 111) = 151.
    for (const Item& item : kTransformItems)
        ::AppendMenuW(every, MF_STRING, kEveryFrame + (item.Id - kInvert), item.Text);
    ::AppendMenuW(edit, MF_POPUP, reinterpret_cast<UINT_PTR>(every), L"On &every frame");
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Edit");
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(Popup(kFrames)), L"F&rames");
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(Popup(kHelp)), L"&Help");
    return bar;
}

HACCEL CreateAccelerators()
{
    std::vector<ACCEL> table;
    ForEachItem([&](const Item& item) {
        if (item.Keys.VirtualKey)
            table.push_back(ACCEL{BYTE(FVIRTKEY | item.Keys.Modifiers), item.Keys.VirtualKey, item.Id});
    });
    return ::CreateAcceleratorTableW(table.data(), int(table.size()));
}

std::wstring ShortcutsText()
{
    std::wstring text;
    ForEachItem([&](const Item& item) {
        if (!item.Keys.Shown)
            return;
        std::wstring name;
        // Drops the mnemonic mark and the dots, so that "Save &As..." is listed as "Save As".
        for (const wchar_t* c = item.Text; *c; ++c)
            if (*c != L'&' && *c != L'.')
                name += *c;
        text += std::wstring(item.Keys.Shown) + L"\t" + name + L"\n";
    });
    // These keys belong to no menu item, so the tables cannot supply them.
    text += L"Tab, Shift+Tab\tNext, previous field or button\n";
    return text;
}

} // namespace leds_menu

} // namespace win
