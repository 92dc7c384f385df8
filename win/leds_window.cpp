#include "leds_window.h"

#include "form_font.h"
#include "leds_window_accessible.h"
#include "window_object.h"

namespace {

constexpr TRect kClient{0, 0, 234, 234};
constexpr TRect kFirstLed{8, 8, 23, 22};
constexpr TRect kFirstField{204, 8, 22, 21};
constexpr int kPushButtonTop = 200;
constexpr int kPushButtonWidth = 49;
constexpr int kPushButtonHeight = 25;
// Fixed border, Close and Minimise; no Maximise, no sizing.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
// The timer that lets the device list start once the first frame is out.
constexpr UINT_PTR kFirstFrameOut = 1;

void RegisterClassOnce()
{
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        // The window's own procedure takes over once the window knows its form.
        windowClass.lpfnWndProc = &::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
        windowClass.lpszClassName = TLedsWindow::kClassName;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

// The window's outer size for the form's client area at `dpi`.
SIZE FrameSize(int dpi)
{
    RECT r = dpi::Scale(kClient, dpi);
    ::AdjustWindowRectExForDpi(&r, kStyle, FALSE, kExStyle, UINT(dpi));
    return {r.right - r.left, r.bottom - r.top};
}

} // namespace

TLedsWindow::TLedsWindow(std::unique_ptr<hid::HidBackend> backend, hid::EventLoop& loop) : deviceLoop_(loop)
{
    RegisterClassOnce();
    // Created on the primary monitor, whose DPI it then has; centred there
    // with its frame.
    HMONITOR primary = ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(primary, &monitor);
    window_ = ::CreateWindowExW(kExStyle, kClassName, L"LEDs", kStyle, monitor.rcMonitor.left, monitor.rcMonitor.top,
                                100, 100, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ObjectWindowProcedure<TLedsWindow>));
    dpi_ = int(::GetDpiForWindow(window_));
    if (dpi_ <= 0)
        dpi_ = dpi::kDesign;
    const SIZE frame = FrameSize(dpi_);
    const RECT& area = monitor.rcMonitor;
    ::SetWindowPos(window_, nullptr, area.left + (area.right - area.left - frame.cx) / 2,
                   area.top + (area.bottom - area.top - frame.cy) / 2, frame.cx, frame.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    glyph_ = std::make_shared<const TLedGlyphBitmaps>(dpi_);

    // The window's description, control by control, with its settings; the
    // form binds the handlers.
    ledButtons_.push_back(std::make_unique<TLedButton>(window_, glyph_, dpi_));
    SpeedButton1 = ledButtons_.back().get();
    SpeedButton1->Move(kFirstLed.Left, kFirstLed.Top);

    rowFields_.push_back(std::make_unique<TRowField>(window_, dpi_));
    Edit1 = rowFields_.back().get();
    Edit1->SetBounds(kFirstField);
    Edit1->SetText("00");

    const auto pushButton = [this](const wchar_t* caption, int left) {
        return std::make_unique<TPushButton>(
            window_, caption, TRect{left, kPushButtonTop, kPushButtonWidth, kPushButtonHeight}, dpi_);
    };
    ClearAll = pushButton(L"Clear All", 8);
    SetAll = pushButton(L"Set All", 75);
    Read = pushButton(L"Read", 142);

    Leds = std::make_unique<TLEDs>(
        TLEDs::TDescription{SpeedButton1, Edit1, ClearAll.get(), SetAll.get(), Read.get()},
        static_cast<TLedsControlFactory&>(*this), std::move(backend), deviceLoop_);
    SetFormFont();
}

TLedsWindow::~TLedsWindow()
{
    // The form goes first: its handlers refer to the controls.
    Leds.reset();
    ledButtons_.clear();
    rowFields_.clear();
    ClearAll.reset();
    SetAll.reset();
    Read.reset();
    if (window_) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
    if (font_)
        ::DeleteObject(font_);
}

void TLedsWindow::Show(int how)
{
    ::ShowWindow(window_, how);
    // The focus given at start-up selects the text, as entering by Tab does.
    Edit1->FocusSelectingAll();
    // The first frame, the controls' included, is painted now. A timer's
    // message comes only when the queue has run dry, by which time the
    // frame has been handed to the screen: the device list starts then.
    ::RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (!::SetTimer(window_, kFirstFrameOut, USER_TIMER_MINIMUM, nullptr))
        deviceLoop_.Release();
}

TLedButtonControl* TLedsWindow::NewLedButton()
{
    ledButtons_.push_back(std::make_unique<TLedButton>(window_, SpeedButton1->Glyph(), dpi_));
    return ledButtons_.back().get();
}

TRowFieldControl* TLedsWindow::NewRowField()
{
    rowFields_.push_back(std::make_unique<TRowField>(window_, dpi_));
    TRowField* field = rowFields_.back().get();
    if (font_)
        ::SendMessageW(field->Handle(), WM_SETFONT, WPARAM(font_), FALSE);
    return field;
}

void TLedsWindow::SetFormFont()
{
    HFONT old = font_;
    font_ = CreateFormFont(dpi_);
    for (const auto& field : rowFields_)
        ::SendMessageW(field->Handle(), WM_SETFONT, WPARAM(font_), TRUE);
    for (const TPushButton* button : PushButtons())
        ::SendMessageW(button->Handle(), WM_SETFONT, WPARAM(font_), TRUE);
    if (old)
        ::DeleteObject(old);
}

void TLedsWindow::ApplyDpi(int dpi)
{
    dpi_ = dpi;
    glyph_ = std::make_shared<const TLedGlyphBitmaps>(dpi_);
    for (const auto& led : ledButtons_)
        led->SetDpi(dpi_, glyph_);
    for (const auto& field : rowFields_)
        field->SetDpi(dpi_);
    for (TPushButton* button : PushButtons())
        button->SetDpi(dpi_);
    SetFormFont();
}

bool TLedsWindow::PreTranslate(MSG& message)
{
    // Input that comes before the first frame's timer finds the list started:
    // the first click goes to every matrix.
    const bool input = (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) ||
                       (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST);
    if (input && !deviceLoop_.Released()) {
        ::KillTimer(window_, kFirstFrameOut);
        deviceLoop_.RunHeldNow();
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        // Enter clicks the focused push button; in a field it does nothing.
        HWND focus = ::GetFocus();
        for (TPushButton* button : PushButtons())
            if (focus == button->Handle()) {
                ::SendMessageW(focus, BM_CLICK, 0, 0);
                return true;
            }
    }
    // Tab and Shift+Tab through the tab stops, selecting a field's text.
    return ::IsDialogMessageW(window_, &message) != 0;
}

void TLedsWindow::OnCommand(HWND control, WORD code)
{
    if (code == EN_CHANGE) {
        for (const auto& field : rowFields_)
            if (field->Handle() == control)
                field->TextChanged();
    } else if (code == BN_CLICKED) {
        for (TPushButton* button : PushButtons())
            if (button->Handle() == control)
                button->Clicked();
    }
}

LRESULT TLedsWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // IDOK and IDCANCEL (Enter, Esc) come with no control: nothing to do.
        if (lParam)
            OnCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        return 0;
    case WM_DPICHANGED: {
        ApplyDpi(HIWORD(wParam));
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        ::SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_TIMER:
        if (wParam != kFirstFrameOut)
            return ::DefWindowProcW(window_, message, wParam, lParam);
        ::KillTimer(window_, kFirstFrameOut);
        deviceLoop_.Release();
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    case WM_GETOBJECT:
        if (const LRESULT answer = AnswerLedsWindowGetObject(window_, wParam, lParam))
            return answer;
        return ::DefWindowProcW(window_, message, wParam, lParam);
    default:
        return ::DefWindowProcW(window_, message, wParam, lParam);
    }
}
