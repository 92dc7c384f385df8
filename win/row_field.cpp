/*
 * Wraps a native edit control as a form field that takes and gives UTF-8 text. The window handle
 * carries a pointer to the object in GWLP_USERDATA, through which the subclass procedure finds the
 * name and description for accessibility requests. A write by SetText() takes the same route as
 * typing: EN_CHANGE goes to the parent window, which calls TextChanged(), and OnChange runs if the
 * text differs from the last seen.
 */
#include "row_field.h"

#include "accessible_proxy.h"
#include "dpi.h"
#include "wide_text.h"
#include "window_object.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace {

constexpr UINT_PTR kSubclassId = 1;

std::wstring WindowText(HWND window)
{
    std::wstring text(std::size_t(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(std::size_t(::GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

} // namespace

TRowField::TRowField(HWND parent, int dpi) : dpi_(dpi)
{
    const RECT r = dpi::Scale(bounds_, dpi_);
    window_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | ES_AUTOHSCROLL, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, parent, nullptr, ::GetModuleHandleW(nullptr),
                                nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowSubclass(window_, &Subclass, kSubclassId, 0);
    SetMaxLength(kMaxLength);
}

TRowField::~TRowField()
{
    // DestroyWindow sends messages to the control before it returns, so the subclass and the
    // object pointer go first; otherwise those messages could reach an object already being
    // destroyed.
    if (window_) {
        ::RemoveWindowSubclass(window_, &Subclass, kSubclassId);
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
}

std::string TRowField::Text() const { return Utf8FromWide(WindowText(window_)); }

void TRowField::SetText(const std::string& text)
{
    const std::wstring wide = WideFromUtf8(text);
    // Writing the same text must leave caret, selection and undo alone too.
    if (wide != WindowText(window_))
        ::SetWindowTextW(window_, wide.c_str()); // its EN_CHANGE arrives before this returns
}

void TRowField::SetMaxLength(int length)
{
    // The edit control takes a limit of 0 as its largest possible one, so a zero or negative
    // length lifts the limit. It binds what the user types or pastes, not what SetText() writes.
    maxLength_ = length;
    ::SendMessageW(window_, EM_SETLIMITTEXT, WPARAM(std::max(length, 0)), 0);
}

void TRowField::SetBounds(const TRect& bounds)
{
    bounds_ = bounds;
    dpi::Place(window_, bounds_, dpi_);
}

void TRowField::SetTabOrder(int position)
{
    // The tab order is the parent's z-order of its tab stops.
    HWND parent = ::GetParent(window_);
    std::vector<HWND> order;
    for (HWND w = ::GetWindow(parent, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
        if (w != window_ && (::GetWindowLongW(w, GWL_STYLE) & WS_TABSTOP))
            order.push_back(w);
    if (order.empty())
        return;
    // `order` leaves this field out, so `position` counts the other tab stops ahead of it. With A,
    // B and C there, 0 puts it first, 2 puts it after B, and 9 is cut to 3 and puts it after C.
    HWND after = position <= 0 ? HWND_TOP : order[std::min<std::size_t>(std::size_t(position), order.size()) - 1];
    ::SetWindowPos(window_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TRowField::SetAccessibleName(const std::string& name) { name_ = WideFromUtf8(name); }

void TRowField::SetAccessibleDescription(const std::string& description)
{
    description_ = WideFromUtf8(description);
}

void TRowField::SetDpi(int dpi)
{
    dpi_ = dpi;
    dpi::Place(window_, bounds_, dpi_);
}

void TRowField::TextChanged()
{
    std::wstring text = WindowText(window_);
    if (text == lastText_)
        return;
    // Stored before the call, because OnChange may call SetText(), which re-enters this method and
    // must compare with the newest text.
    lastText_ = std::move(text);
    if (OnChange)
        OnChange(this);
}

void TRowField::FocusSelectingAll()
{
    ::SetFocus(window_);
    ::SendMessageW(window_, EM_SETSEL, 0, -1);
}

LRESULT CALLBACK TRowField::Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    switch (message) {
    case WM_GETOBJECT: {
        // The description is copied now, while the name is looked up when asked for.
        TAccessibleFacts facts;
        facts.Name = [window] {
            const TRowField* self = WindowObject<TRowField>(window);
            return self ? self->name_ : std::wstring();
        };
        if (const TRowField* self = WindowObject<TRowField>(window))
            facts.Description = self->description_;
        if (const LRESULT answer = AnswerGetObject(window, wParam, lParam, facts))
            return answer;
        break;
    }
    case WM_CHAR:
        // Enter and Esc in a field do nothing (no beep either).
        if (wParam == VK_RETURN || wParam == VK_ESCAPE)
            return 0;
        break;
    default:
        break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}
