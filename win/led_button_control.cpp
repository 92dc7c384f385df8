/*
 * Runs one toggle button as a child window with its own drawing and mouse handling. Messages reach
 * OnMessage through the pointer kept in the window's user data. A press captures the mouse and
 * sets the pressed and over flags, and a release inside goes to Click(), which flips the down
 * state and then calls OnClick. Paint() works only from those three flags and the glyph, so a
 * state change just invalidates the window. Accessibility callbacks hold the window handle and
 * look the object up again at each call.
 */
#include "win/led_button_control.h"

#include "win/accessible_proxy.h"
#include "win/dpi.h"
#include "windows_common/wide_text.h"
#include "win/window_object.h"

#include <windowsx.h>

namespace win {

namespace {

constexpr wchar_t kClassName[] = L"LedsLedButton";
// A screen reader's default action arrives on its own call: click from the
// message queue, as a real click would.
constexpr UINT kAccessibleClick = WM_APP + 1;

void RegisterClassOnce()
{
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        // CS_DBLCLKS: a double click's second press comes as WM_LBUTTONDBLCLK,
        // which is handled as a press, so a double click is two clicks.
        windowClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = &ObjectWindowProcedure<LedButtonControl>;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kClassName;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

// The face of a button that stays down: checkered with the highlight
// colour. One brush for every LED, for the life of the program.
HBRUSH CheckeredBrush()
{
    static const HBRUSH brush = [] {
        static const WORD pattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
        HBITMAP bitmap = ::CreateBitmap(8, 8, 1, 1, pattern);
        // The brush keeps its own copy of the pattern, so the bitmap can be deleted straight away.
        HBRUSH made = ::CreatePatternBrush(bitmap);
        ::DeleteObject(bitmap);
        return made;
    }();
    return brush;
}

} // namespace

LedButtonControl::LedButtonControl(HWND parent, const editor::form_layout::Box& bounds,
                                   std::shared_ptr<const LedGlyphBitmaps> glyph, int dpi)
    : glyph_(std::move(glyph)), bounds_(bounds), dpi_(dpi)
{
    RegisterClassOnce();
    // The bounds are kept unscaled, so each DPI change scales from the design values and rounding
    // never adds up.
    const RECT r = dpi::Scale(bounds_, dpi_);
    // Messages sent during creation arrive before the user data is set, so they find no object
    // there.
    window_ = ::CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, parent, nullptr, ::GetModuleHandleW(nullptr),
                                nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

LedButtonControl::~LedButtonControl()
{
    // The pointer is cleared first, so that messages sent by DestroyWindow do not reach an object
    // being destroyed.
    if (window_) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
}

void LedButtonControl::SetDown(bool down)
{
    if (down == down_)
        return;
    down_ = down;
    ::InvalidateRect(window_, nullptr, FALSE);
}

void LedButtonControl::SetAccessibleName(const std::string& name) { name_ = windows_common::WideFromUtf8(name); }

void LedButtonControl::SetDpi(int dpi, std::shared_ptr<const LedGlyphBitmaps> glyph)
{
    dpi_ = dpi;
    glyph_ = std::move(glyph);
    dpi::Place(window_, bounds_, dpi_);
    ::InvalidateRect(window_, nullptr, FALSE);
}

void LedButtonControl::Click()
{
    // The state flips before the callback, so a handler that reads Down() sees the new value. If
    // the handler then sets the same state again, SetDown() returns at once.
    SetDown(!down_);
    if (OnClick)
        OnClick();
}

bool LedButtonControl::PointerInside(LPARAM lParam) const
{
    RECT client;
    ::GetClientRect(window_, &client);
    // With the mouse captured, coordinates can be negative, so the signed macros are needed. The
    // right and bottom edges count as outside: in a client 25 wide, x = 24 is inside and 25 is
    // not.
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return ::PtInRect(&client, at) != 0;
}

void LedButtonControl::Paint(HDC dc) const
{
    RECT client;
    ::GetClientRect(window_, &client);
    // A button that is already down stays sunken throughout a press; one that is up sinks only
    // while the pointer is over it.
    const bool sunken = down_ || (pressed_ && over_);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    if (down_) {
        // A monochrome pattern brush takes its two colours from the DC's text and background
        // colours, so both are set for this fill and then put back.
        const COLORREF oldText = ::SetTextColor(dc, ::GetSysColor(COLOR_BTNFACE));
        const COLORREF oldBack = ::SetBkColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        ::FillRect(dc, &client, CheckeredBrush());
        ::SetTextColor(dc, oldText);
        ::SetBkColor(dc, oldBack);
    }
    RECT frame = client;
    ::DrawEdge(dc, &frame, sunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);

    glyph::Picture picture = glyph::kOff;
    if (!::IsWindowEnabled(window_))
        picture = glyph::kDisabled;
    else if (down_)
        picture = glyph::kLitDown;
    else if (pressed_ && over_)
        picture = glyph::kLit;
    // Centred, an odd pixel going to the right and down.
    const int size = glyph_->Size();
    // A 16-pixel glyph in a 25-pixel client gives (25 - 16 + 1) / 2 = 5, leaving 5 pixels on the
    // left and 4 on the right.
    int left = (client.right - size + 1) / 2, top = (client.bottom - size + 1) / 2;
    if (sunken) {
        left += dpi::Scale(1, dpi_);
        top += dpi::Scale(1, dpi_);
    }
    glyph_->Draw(dc, picture, left, top);
}

LRESULT LedButtonControl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        ::SetCapture(window_);
        pressed_ = over_ = true;
        ::InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_MOUSEMOVE:
        // Repaints only when the pointer crosses the edge, not on each move.
        if (pressed_ && PointerInside(lParam) != over_) {
            over_ = !over_;
            ::InvalidateRect(window_, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!pressed_)
            return 0;
        const bool inside = PointerInside(lParam);
        // Cleared before ReleaseCapture(), which sends WM_CAPTURECHANGED at once; that handler
        // then finds no press to cancel. Click() comes last, when the press is completely over.
        pressed_ = over_ = false;
        ::ReleaseCapture();
        ::InvalidateRect(window_, nullptr, FALSE);
        if (inside)
            Click();
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Capture taken away mid-press (another window, a dialog): no click.
        if (pressed_) {
            pressed_ = over_ = false;
            ::InvalidateRect(window_, nullptr, FALSE);
        }
        return 0;
    case WM_ERASEBKGND:
        return 1; // painted whole in WM_PAINT
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(window_, &paint);
        Paint(dc);
        ::EndPaint(window_, &paint);
        return 0;
    }
    case WM_GETOBJECT: {
        HWND window = window_;
        AccessibleFacts facts;
        // The object may outlive this control: ask the window each time.
        facts.Name = [window] {
            const LedButtonControl* self = WindowObject<LedButtonControl>(window);
            return self ? self->name_ : std::wstring();
        };
        facts.Role = ROLE_SYSTEM_CHECKBUTTON;
        facts.Checked = [window] {
            const LedButtonControl* self = WindowObject<LedButtonControl>(window);
            return self && self->down_;
        };
        facts.DefaultAction = L"Toggle";
        facts.DoDefaultAction = [window] { ::PostMessageW(window, kAccessibleClick, 0, 0); };
        return AnswerGetObject(window_, wParam, lParam, facts);
    }
    case kAccessibleClick:
        Click();
        return 0;
    default:
        return ::DefWindowProcW(window_, message, wParam, lParam);
    }
}

} // namespace win
