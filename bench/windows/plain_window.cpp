// The reference for leds.exe's first frame: what a straightforward
// implementer writes with the Windows controls alone, the same 75 of them
// in the same places and font, and nothing else: 64 push-like check boxes,
// 8 edits of at most 2 characters showing "00", 3 push buttons. No device
// is looked at.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <commctrl.h>

namespace {

// Destroying the window posts WM_QUIT, on which GetMessageW returns 0 and the loop in wWinMain
// ends; without it the process would outlive its window.
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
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
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"PlainLedsWindow";
    ::RegisterClassExW(&windowClass);

    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    // The client area: the edits end at 204 + 22 = 226, leaving 8 pixels at the right, and the
    // buttons at 200 + 25 = 225, leaving 9 below. AdjustWindowRectEx grows it by caption and
    // borders, which is why the outer size is taken as differences.
    RECT frame{0, 0, 234, 234};
    ::AdjustWindowRectEx(&frame, style, FALSE, WS_EX_CONTROLPARENT);
    HWND window = ::CreateWindowExW(WS_EX_CONTROLPARENT, L"PlainLedsWindow", L"LEDs", style, CW_USEDEFAULT,
                                    CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                    instance, nullptr);
    LOGFONTW logFont{};
    // Negative asks for a character height of 11 pixels; a positive value would mean the cell
    // height, internal leading included.
    logFont.lfHeight = -11;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    ::lstrcpynW(logFont.lfFaceName, L"MS Sans Serif", LF_FACESIZE);
    HFONT font = ::CreateFontIndirectW(&logFont);
    // WM_SETFONT does not pass ownership: the controls share this one font, so it is deleted after
    // the message loop.
    const auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD childStyle, int x, int y, int w, int h) {
        HWND control = ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | childStyle, x, y, w, h, window, nullptr,
                                         instance, nullptr);
        ::SendMessageW(control, WM_SETFONT, WPARAM(font), FALSE);
        return control;
    };
    for (int r = 0; r < 8; ++r) {
        // Neighbouring boxes touch; the last column ends at 8 + 23 * 7 + 23 = 192, 12 pixels short
        // of the edits.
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
        // Gives Tab and the arrow keys their dialog meaning. It dispatches what it handles itself,
        // so such a message must not be dispatched again.
        if (::IsDialogMessageW(window, &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    ::DeleteObject(font);
    return 0;
}
