// The reference for leds.exe's first frame: what a straightforward
// implementer writes with the Windows controls alone, the same 75 of them
// in the same places and font, below the same menu bar with the same keys,
// and nothing else: 64 push-like check boxes, 8 edits of at most 2
// characters showing "00", 3 push buttons. No device is looked at.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <commctrl.h>

namespace {

// Opens one fixed-layout window of stock controls and keeps it running until it is closed.
// wWinMain registers the class, has MenuBar build both the menu and its accelerator table, creates
// the window and its child controls, then pumps messages. Menu picks and accelerators arrive here
// as WM_COMMAND and fall through to DefWindowProcW, so they change nothing; the check boxes toggle
// themselves. Destroying the window posts the quit message that ends the loop, after which the
// font and accelerator table are released.
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// The menu bar of leds.exe, item for item, with an accelerator per key.
HMENU MenuBar(HACCEL* accelerators)
{
    struct Item {
        const wchar_t* Text; // null: a separator; "" ends a menu
        BYTE Modifiers;
        // A virtual-key code, where letters equal their upper-case ASCII; 0 means no accelerator,
        // so any key named in the text is then only a label.
        WORD Key;
    };
    static const wchar_t* const menus[] = {L"&File", L"&Edit", L"F&rames", L"&Help"};
    static const Item items[] = {
        {L"&New\tCtrl+N", FCONTROL, 'N'},
        {L"&Open...\tCtrl+O", FCONTROL, 'O'},
        {L"&Save\tCtrl+S", FCONTROL, 'S'},
        {L"Save &As...\tCtrl+Shift+S", FCONTROL | FSHIFT, 'S'},
        {nullptr, 0, 0},
        {L"&Import...", 0, 0},
        {L"&Export...\tCtrl+E", FCONTROL, 'E'},
        {nullptr, 0, 0},
        {L"E&xit\tAlt+F4", 0, 0},
        {L"", 0, 0},
        {L"&Undo\tCtrl+Z", FCONTROL, 'Z'},
        {L"&Redo\tCtrl+Y", FCONTROL, 'Y'},
        {nullptr, 0, 0},
        {L"&Copy\tCtrl+C", FCONTROL, 'C'},
        {L"&Paste\tCtrl+V", FCONTROL, 'V'},
        {nullptr, 0, 0},
        {L"&Invert\tCtrl+I", FCONTROL, 'I'},
        {L"Shift &up", 0, 0},
        {L"Shift &down", 0, 0},
        {L"Shift &left", 0, 0},
        {L"Shift &right", 0, 0},
        {L"Rotate le&ft\tCtrl+L", FCONTROL, 'L'},
        {L"Rotate ri&ght\tCtrl+R", FCONTROL, 'R'},
        {L"Flip left-rig&ht", 0, 0},
        {L"Flip &top-bottom", 0, 0},
        {L"", 0, 0},
        {L"&New frame\tCtrl+M", FCONTROL, 'M'},
        {L"&Duplicate\tCtrl+D", FCONTROL, 'D'},
        {L"De&lete\tCtrl+Shift+Del", FCONTROL | FSHIFT, VK_DELETE},
        {nullptr, 0, 0},
        {L"Move &earlier\tCtrl+Shift+PgUp", FCONTROL | FSHIFT, VK_PRIOR},
        {L"Move &later\tCtrl+Shift+PgDn", FCONTROL | FSHIFT, VK_NEXT},
        {L"&Previous\tPgUp", 0, VK_PRIOR},
        {L"Ne&xt\tPgDn", 0, VK_NEXT},
        {nullptr, 0, 0},
        {L"&Hold time...\tCtrl+H", FCONTROL, 'H'},
        {L"&Play\tF5", 0, VK_F5},
        {L"L&oop", 0, 0},
        {L"", 0, 0},
        {L"&Keyboard shortcuts\tF1", 0, VK_F1},
        {L"&About LEDs", 0, 0},
        {L"", 0, 0},
    };
    static const wchar_t* const everyFrame[] = {L"&Invert",       L"Shift &up",        L"Shift &down",
                                                L"Shift &left",   L"Shift &right",     L"Rotate le&ft",
                                                L"Rotate ri&ght", L"Flip left-rig&ht", L"Flip &top-bottom"};
    HMENU bar = ::CreateMenu();
    // Filled without a bounds check; the table above has 22 entries with a key, so 64 leaves room.
    ACCEL keys[64];
    int keyCount = 0, menu = 0;
    // Counts up over commands only, not separators: File takes 100 to 106, Edit 107 to 119, its
    // submenu 120 to 128, and "New frame" gets 129.
    UINT id = 100;
    HMENU popup = ::CreatePopupMenu();
    for (const Item& item : items) {
        if (item.Text && !*item.Text) {
            // Index 1 is Edit, not yet attached, so the submenu lands at its end and its ids
            // follow Edit's own.
            if (menu == 1) {
                HMENU every = ::CreatePopupMenu();
                for (const wchar_t* text : everyFrame)
                    ::AppendMenuW(every, MF_STRING, id++, text);
                ::AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(every), L"On &every frame");
            }
            ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), menus[menu++]);
            // Started after every end marker, the last included, so one empty popup remains that
            // no bar owns; it is destroyed after the loop.
            popup = ::CreatePopupMenu();
            continue;
        }
        if (!item.Text) {
            ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        // Must come before the append, which advances id: both then carry the same command number.
        if (item.Key)
            keys[keyCount++] = ACCEL{BYTE(FVIRTKEY | item.Modifiers), item.Key, WORD(id)};
        ::AppendMenuW(popup, MF_STRING, id++, item.Text);
    }
    ::DestroyMenu(popup);
    *accelerators = ::CreateAcceleratorTableW(keys, keyCount);
    return bar;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // A system colour given as a class brush is its index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"PlainLedsWindow";
    ::RegisterClassExW(&windowClass);

    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    // The wanted client area; the adjustment grows it by borders, caption and a single-row menu
    // bar, leaving 234 x 234 for the controls.
    RECT frame{0, 0, 234, 234};
    ::AdjustWindowRectEx(&frame, style, TRUE, WS_EX_CONTROLPARENT);
    HACCEL accelerators = nullptr;
    HMENU menu = MenuBar(&accelerators);
    HWND window = ::CreateWindowExW(WS_EX_CONTROLPARENT, L"PlainLedsWindow", L"LEDs", style, CW_USEDEFAULT,
                                    CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr, menu,
                                    instance, nullptr);
    LOGFONTW logFont{};
    // Negative asks for a character height of 11 rather than a cell height.
    logFont.lfHeight = -11;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    ::lstrcpynW(logFont.lfFaceName, L"MS Sans Serif", LF_FACESIZE);
    HFONT font = ::CreateFontIndirectW(&logFont);
    // The controls use the font without owning it, so it must outlive them.
    const auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD childStyle, int x, int y, int w, int h) {
        HWND control = ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | childStyle, x, y, w, h, window, nullptr,
                                         instance, nullptr);
        ::SendMessageW(control, WM_SETFONT, WPARAM(font), FALSE);
        return control;
    };
    for (int r = 0; r < 8; ++r) {
        // Columns step by 23 and rows by 22: the last box starts at 169, 162 and ends at 192, 184,
        // clear of the field at 204 and the buttons at 200.
        for (int c = 0; c < 8; ++c)
            child(L"BUTTON", L"", BS_AUTOCHECKBOX | BS_PUSHLIKE, 8 + 23 * c, 8 + 22 * r, 23, 22);
        HWND field = child(L"EDIT", L"00", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 204, 8 + 22 * r, 22, 21);
        ::SendMessageW(field, EM_LIMITTEXT, 2, 0);
    }
    const wchar_t* captions[] = {L"Clear All", L"Set All", L"Read"};
    for (int i = 0; i < 3; ++i)
        child(L"BUTTON", captions[i], BS_PUSHBUTTON | WS_TABSTOP, 8 + 67 * i, 200, 49, 25);

    ::ShowWindow(window, show);
    ::UpdateWindow(window);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Accelerators go first, so that dialog navigation does not use up their keys. Either call
        // returning true has already handled the message, and dispatching it again would process
        // it twice.
        if (::TranslateAcceleratorW(window, accelerators, &message) || ::IsDialogMessageW(window, &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    ::DeleteObject(font);
    ::DestroyAcceleratorTable(accelerators);
    return 0;
}
