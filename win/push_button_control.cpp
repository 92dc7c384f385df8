/*
 * Wraps a standard push button and subclasses it to answer accessibility requests itself. Other
 * messages go on to the button's own procedure. Clicks come back as BN_CLICKED to the parent,
 * where LedsWindow::OnCommand finds the control by handle and calls Clicked().
 */
#include "win/push_button_control.h"

#include "win/accessible_proxy.h"
#include "win/dpi.h"
#include "win/window_object.h"

#include <commctrl.h>

namespace win {

namespace {

// Procedure and id together identify the subclass, so removal must pass the same pair.
constexpr UINT_PTR kSubclassId = 1;

} // namespace

PushButtonControl::PushButtonControl(HWND parent, const std::wstring& caption, const editor::form_layout::Box& bounds,
                                     int dpi)
    : bounds_(bounds), caption_(caption)
{
    const RECT r = dpi::Scale(bounds_, dpi);
    window_ = ::CreateWindowExW(0, L"BUTTON", caption.c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | BS_PUSHBUTTON, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, parent, nullptr, ::GetModuleHandleW(nullptr),
                                nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowSubclass(window_, &Subclass, kSubclassId, 0);
}

PushButtonControl::~PushButtonControl()
{
    // Unhooked and cleared first, so messages sent during DestroyWindow go to the standard
    // procedure alone.
    if (window_) {
        ::RemoveWindowSubclass(window_, &Subclass, kSubclassId);
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
}

void PushButtonControl::SetDpi(int dpi) { dpi::Place(window_, bounds_, dpi); }

LRESULT CALLBACK PushButtonControl::Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                             DWORD_PTR)
{
    if (message == WM_GETOBJECT) {
        AccessibleFacts facts;
        // The object may outlive this control: ask the window each time.
        facts.Name = [window] {
            const PushButtonControl* self = WindowObject<PushButtonControl>(window);
            return self ? self->caption_ : std::wstring();
        };
        facts.Role = ROLE_SYSTEM_PUSHBUTTON;
        // BM_CLICK makes the button act as if clicked, so this takes the same BN_CLICKED path as
        // the mouse.
        facts.DefaultAction = L"Press";
        // From the message queue, as a real click comes.
        facts.DoDefaultAction = [window] { ::PostMessageW(window, BM_CLICK, 0, 0); };
        // A zero answer means the request was not handled here, so it falls through to the
        // button's default handling.
        if (const LRESULT answer = AnswerGetObject(window, wParam, lParam, facts))
            return answer;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

} // namespace win
