/*
 * Wraps a standard Windows push button, created as a child window and destroyed with its object.
 */
#include "push_button.h"

#include "dpi.h"

TPushButton::TPushButton(HWND parent, const std::wstring& caption, const TRect& bounds, int dpi) : bounds_(bounds)
{
    const RECT r = dpi::Scale(bounds_, dpi);
    window_ = ::CreateWindowExW(0, L"BUTTON", caption.c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | BS_PUSHBUTTON, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, parent, nullptr, ::GetModuleHandleW(nullptr),
                                nullptr);
}

TPushButton::~TPushButton()
{
    if (window_)
        ::DestroyWindow(window_);
}

// Places the button from its unscaled bounds, so repeated DPI changes do not build up rounding
// errors.
void TPushButton::SetDpi(int dpi) { dpi::Place(window_, bounds_, dpi); }
