/*
 * Wraps a Windows edit control as a field for two hex digits. Messages to the control pass through
 * Subclass, which finds the object by the window's GWLP_USERDATA, answers screen readers and hands
 * WM_SETFONT to SetFittingFont. Edits come the other way: the parent passes EN_CHANGE to
 * TextChanged, which calls OnEdited only when the text differs from lastText_. SetText writes
 * lastText_ before the control, so that the program's own writing is not taken for the user's.
 */
#include "win/row_field_control.h"

#include "win/accessible_proxy.h"
#include "win/dpi.h"
#include "windows_common/wide_text.h"
#include "win/window_object.h"

#include <commctrl.h>

#include <cstdlib>
#include <string_view>

namespace win {

namespace {

constexpr UINT_PTR kSubclassId = 1;

std::wstring WindowText(HWND window)
{
    std::wstring text(std::size_t(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(std::size_t(::GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

// The width of the widest text a field holds in `font`: its widest hex
// digit, twice.
int WidestTextWidth(HWND window, HFONT font)
{
    HDC dc = ::GetDC(window);
    HGDIOBJ old = ::SelectObject(dc, font);
    int widest = 0;
    for (const wchar_t digit : std::wstring_view(L"0123456789ABCDEFabcdef")) {
        const wchar_t twice[2] = {digit, digit};
        SIZE size{};
        if (::GetTextExtentPoint32W(dc, twice, 2, &size) && size.cx > widest)
            widest = int(size.cx);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return widest;
}

} // namespace

RowFieldControl::RowFieldControl(HWND parent, const editor::form_layout::Box& bounds, int dpi)
    : bounds_(bounds), dpi_(dpi)
{
    const RECT r = dpi::Scale(bounds_, dpi_);
    window_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | ES_AUTOHSCROLL, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, parent, nullptr, ::GetModuleHandleW(nullptr),
                                nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowSubclass(window_, &Subclass, kSubclassId, 0);
    ::SendMessageW(window_, EM_SETLIMITTEXT, WPARAM(editor::form_layout::kFieldMaxLength), 0);
}

RowFieldControl::~RowFieldControl()
{
    // The subclass and the object pointer go before the window does, so that the messages of its
    // destruction no longer reach this object.
    if (window_) {
        ::RemoveWindowSubclass(window_, &Subclass, kSubclassId);
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
    // A control does not own the font it is given and uses it until it is destroyed, so the copy
    // is freed here, last.
    if (ownFont_)
        ::DeleteObject(ownFont_);
}

bool RowFieldControl::DigitsFit(HFONT font) const
{
    // EM_GETRECT already leaves the margins out, so a font that is too wide can fit once they
    // narrow.
    RECT room{};
    ::SendMessageW(window_, EM_GETRECT, 0, LPARAM(&room));
    return WidestTextWidth(window_, font) <= room.right - room.left;
}

void RowFieldControl::SetFittingFont(HFONT font, bool redraw)
{
    HFONT old = ownFont_;
    // The font goes on by DefSubclassProc because SendMessageW would come back through Subclass to
    // here. The old copy is freed only at the end, once the control has another font.
    ownFont_ = nullptr;
    ::DefSubclassProc(window_, WM_SETFONT, WPARAM(font), MAKELPARAM(redraw, 0));
    if (font && !DigitsFit(font)) {
        // No margins first (the control keeps a pixel of its own on each
        // side); where that leaves too little room, the largest smaller copy
        // of the face that fits.
        ::SendMessageW(window_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0));
        LOGFONTW given{};
        if (!DigitsFit(font) && ::GetObjectW(font, sizeof given, &given) == sizeof given) {
            // A height of 0 asks for a default size: the loop then does not run, and the given
            // font stays.
            const int givenHeight = std::abs(given.lfHeight);
            LOGFONTW smaller = given;
            // Going down one at a time makes the first fit the largest: from 12 it tries 11, then
            // 10. A width of 6 shrinks in proportion, 6 * 10 / 12 = 5 at height 10; a width of 0
            // stays 0.
            for (int height = givenHeight - 1; height > 0; --height) {
                smaller.lfHeight = -height;
                smaller.lfWidth = ::MulDiv(given.lfWidth, height, givenHeight);
                HFONT candidate = ::CreateFontIndirectW(&smaller);
                if (!candidate)
                    break;
                // Height 1 is taken even if too wide, so a search without a fit still ends with a
                // font.
                if (DigitsFit(candidate) || height == 1) {
                    ownFont_ = candidate;
                    ::DefSubclassProc(window_, WM_SETFONT, WPARAM(candidate), MAKELPARAM(redraw, 0));
                    ::SendMessageW(window_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0));
                    break;
                }
                ::DeleteObject(candidate);
            }
        }
    }
    if (old)
        ::DeleteObject(old);
}

std::string RowFieldControl::Text() const { return windows_common::Utf8FromWide(WindowText(window_)); }

void RowFieldControl::SetText(const std::string& text)
{
    const std::wstring wide = windows_common::WideFromUtf8(text);
    // Writing the same text must leave caret, selection and undo alone too.
    if (wide == WindowText(window_))
        return;
    lastText_ = wide; // its EN_CHANGE arrives before this returns, and is dropped
    ::SetWindowTextW(window_, wide.c_str());
}

void RowFieldControl::SetAccessibleName(const std::string& name) { name_ = windows_common::WideFromUtf8(name); }

void RowFieldControl::SetAccessibleDescription(const std::string& description)
{
    description_ = windows_common::WideFromUtf8(description);
}

void RowFieldControl::SetDpi(int dpi)
{
    dpi_ = dpi;
    // Scaled from the unscaled box each time, so rounding does not add up over several changes.
    // The font is fitted again only by a WM_SETFONT sent afterwards.
    dpi::Place(window_, bounds_, dpi_);
}

void RowFieldControl::TextChanged()
{
    std::wstring text = WindowText(window_);
    if (text == lastText_)
        return;
    // Recorded before the callback, which may itself call SetText and move lastText_ on.
    lastText_ = std::move(text);
    if (OnEdited)
        OnEdited(windows_common::Utf8FromWide(lastText_));
}

void RowFieldControl::FocusSelectingAll()
{
    ::SetFocus(window_);
    ::SendMessageW(window_, EM_SETSEL, 0, -1);
}

LRESULT CALLBACK RowFieldControl::Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    switch (message) {
    case WM_GETOBJECT: {
        // The name is looked up when asked, through the window and not a kept pointer, so a
        // question after the object is gone gets an empty name.
        AccessibleFacts facts;
        facts.Name = [window] {
            const RowFieldControl* self = WindowObject<RowFieldControl>(window);
            return self ? self->name_ : std::wstring();
        };
        if (const RowFieldControl* self = WindowObject<RowFieldControl>(window))
            facts.Description = self->description_;
        if (const LRESULT answer = AnswerGetObject(window, wParam, lParam, facts))
            return answer;
        break;
    }
    case WM_SETFONT:
        if (RowFieldControl* self = WindowObject<RowFieldControl>(window)) {
            self->SetFittingFont(HFONT(wParam), LOWORD(lParam) != 0);
            // SetFittingFont has passed the font on already; the default handling would put the
            // unfitted one back.
            return 0;
        }
        break;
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

} // namespace win
