// A row's field under Wine: whatever face the system gives for the form's
// font, and at every DPI, the widest two digits fit in the room the field's
// box leaves, and the box stays the form's.

#include "win/row_field_control.h"
#include "win/dpi.h"
#include "win/form_font.h"

#include "editor/form_layout.h"

#include <doctest/doctest.h>

#include <commctrl.h>
#include <cstdlib>
#include <string>

namespace {

// The widest of the texts a field holds, measured in the field's own font.
int WidestTextWidth(HWND field)
{
    HFONT font = HFONT(::SendMessageW(field, WM_GETFONT, 0, 0));
    HDC dc = ::GetDC(field);
    HGDIOBJ old = ::SelectObject(dc, font);
    int widest = 0;
    for (const wchar_t digit : std::wstring(L"0123456789ABCDEF")) {
        const wchar_t twice[2] = {digit, digit};
        SIZE size{};
        REQUIRE(::GetTextExtentPoint32W(dc, twice, 2, &size));
        widest = std::max(widest, int(size.cx));
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(field, dc);
    return widest;
}

// The form's font at `dpi` made `stretch` times as wide: a face wider than
// the one the form was drawn with, as a substitute for a missing face is.
HFONT WidenedFormFont(int dpi, int stretch)
{
    HFONT form = win::CreateFormFont(dpi);
    LOGFONTW font{};
    ::GetObjectW(form, sizeof font, &font);
    ::DeleteObject(form);
    TEXTMETRICW metrics{};
    HDC dc = ::GetDC(nullptr);
    HFONT probe = ::CreateFontIndirectW(&font);
    HGDIOBJ old = ::SelectObject(dc, probe);
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::DeleteObject(probe);
    ::ReleaseDC(nullptr, dc);
    font.lfWidth = metrics.tmAveCharWidth * stretch;
    return ::CreateFontIndirectW(&font);
}

} // namespace

TEST_CASE("a field's two digits fit its box")
{
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    HWND parent = ::CreateWindowExW(0, L"STATIC", L"fields", WS_OVERLAPPEDWINDOW, 0, 0, 800, 800, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    REQUIRE(parent != nullptr);
    const struct {
        const char* Name;
        int Stretch; // 1: the form's font as the system gives it
    } fonts[] = {{"the form's font", 1}, {"a face twice as wide", 2}, {"a face three times as wide", 3}};
    for (const auto& f : fonts) {
        for (int dpi : {96, 120, 144, 168, 192, 240, 288}) {
            INFO(std::string(f.Name) << " at " << dpi << " dpi");
            HFONT font = f.Stretch == 1 ? win::CreateFormFont(dpi) : WidenedFormFont(dpi, f.Stretch);
            REQUIRE(font != nullptr);
            const editor::form_layout::Box box = editor::form_layout::Field(3);
            {
                win::RowFieldControl field(parent, box, 96);
                field.SetDpi(dpi);
                ::SendMessageW(field.Handle(), WM_SETFONT, WPARAM(font), FALSE);
                field.SetText("00");

                RECT room{};
                ::SendMessageW(field.Handle(), EM_GETRECT, 0, LPARAM(&room));
                const int widest = WidestTextWidth(field.Handle());
                CHECK(widest <= room.right - room.left);
                // Shown from its first digit: the field has not scrolled.
                const LRESULT first = ::SendMessageW(field.Handle(), EM_POSFROMCHAR, 0, 0);
                CHECK(short(LOWORD(first)) >= room.left);

                RECT placed{};
                ::GetWindowRect(field.Handle(), &placed);
                ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&placed), 2);
                const RECT wanted = win::dpi::Scale(box, dpi);
                CHECK(placed.left == wanted.left);
                CHECK(placed.top == wanted.top);
                CHECK(placed.right == wanted.right);
                CHECK(placed.bottom == wanted.bottom);
            }
            ::DeleteObject(font);
        }
    }
    ::DestroyWindow(parent);
}
