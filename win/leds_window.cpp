#include "win/leds_window.h"

#include "win/form_font.h"
#include "win/leds_menu.h"
#include "win/leds_window_accessible.h"
#include "windows_common/wide_text.h"
#include "win/window_object.h"

namespace win {

namespace {

constexpr editor::form_layout::Box kClient{0, 0, editor::form_layout::kClientWidth, editor::form_layout::kClientHeight};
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
        windowClass.lpszClassName = LedsWindow::kClassName;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

// The window's outer size for the form's client area at `dpi`, below the
// menu bar.
SIZE FrameSize(int dpi)
{
    RECT r = dpi::Scale(kClient, dpi);
    ::AdjustWindowRectExForDpi(&r, kStyle, TRUE, kExStyle, UINT(dpi));
    return {r.right - r.left, r.bottom - r.top};
}

} // namespace

LedsWindow::LedsWindow(std::unique_ptr<device::HidBackend> backend, loops::EventLoop& loop)
    : deviceLoop_(loop),
      editor_(std::move(backend), deviceLoop_, [this](const editor::PatternChange& change) { Draw(change); })
{
    RegisterClassOnce();
    // Created on the primary monitor, whose DPI it then has; centred there
    // with its frame.
    HMONITOR primary = ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(primary, &monitor);
    window_ = ::CreateWindowExW(kExStyle, kClassName, L"LEDs", kStyle, monitor.rcMonitor.left, monitor.rcMonitor.top,
                                100, 100, nullptr, leds_menu::Create(), ::GetModuleHandleW(nullptr), nullptr);
    accelerators_ = leds_menu::CreateAccelerators();
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ObjectWindowProcedure<LedsWindow>));
    dpi_ = int(::GetDpiForWindow(window_));
    if (dpi_ <= 0)
        dpi_ = dpi::kDesign;
    const SIZE frame = FrameSize(dpi_);
    const RECT& area = monitor.rcMonitor;
    ::SetWindowPos(window_, nullptr, area.left + (area.right - area.left - frame.cx) / 2,
                   area.top + (area.bottom - area.top - frame.cy) / 2, frame.cx, frame.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    glyph_ = std::make_shared<const LedGlyphBitmaps>(dpi_);

    for (const editor::form_layout::Control& control : editor::form_layout::CreationOrder())
        Make(control);
    // The tab order is the z-order of the tab stops: each goes straight
    // after the one before it.
    const std::vector<editor::form_layout::Control> tabOrder = editor::form_layout::TabOrder();
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        ::SetWindowPos(HandleOf(tabOrder[i]), HandleOf(tabOrder[i - 1]), 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetFormFont();
}

LedsWindow::~LedsWindow()
{
    // The controls go first: their handlers refer to the window.
    for (auto& row : leds_)
        for (auto& led : row)
            led.reset();
    for (auto& field : fields_)
        field.reset();
    for (auto& button : pushButtons_)
        button.reset();
    if (window_) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
    if (font_)
        ::DeleteObject(font_);
    if (accelerators_)
        ::DestroyAcceleratorTable(accelerators_);
}

void LedsWindow::Make(const editor::form_layout::Control& control)
{
    const int r = control.Row, c = control.Column;
    switch (control.Is) {
    case editor::form_layout::Control::Led: {
        auto led = std::make_unique<LedButtonControl>(window_, editor::form_layout::Led(r, c), glyph_, dpi_);
        led->SetAccessibleName(editor::form_layout::LedName(r, c));
        // The button has toggled itself; the editor toggles the pattern, and
        // the row is drawn from it.
        led->OnClick = [this, r, c] { editor_.ToggleLed(r, c); };
        leds_.at(std::size_t(r)).at(std::size_t(c)) = std::move(led);
        break;
    }
    case editor::form_layout::Control::Field: {
        auto field = std::make_unique<RowFieldControl>(window_, editor::form_layout::Field(r), dpi_);
        field->SetText(editor_.Shown().RowText(r));
        field->SetAccessibleName(editor::form_layout::FieldName(r));
        field->SetAccessibleDescription(editor::form_layout::kFieldDescription);
        field->OnEdited = [this, r](const std::string& text) { editor_.SetRowText(r, text); };
        fields_.at(std::size_t(r)) = std::move(field);
        break;
    }
    case editor::form_layout::Control::PushButton: {
        const editor::form_layout::PushButton& entry = editor::form_layout::kPushButtons.at(std::size_t(c));
        auto button = std::make_unique<PushButtonControl>(window_, windows_common::WideFromUtf8(entry.Caption),
                                                          entry.Bounds, dpi_);
        button->OnClick = [this, does = entry.Does] { editor_.Run(does); };
        pushButtons_.at(std::size_t(c)) = std::move(button);
        break;
    }
    }
}

HWND LedsWindow::HandleOf(const editor::form_layout::Control& control) const
{
    const LedButtonControl* led = nullptr;
    const RowFieldControl* field = nullptr;
    const PushButtonControl* button = nullptr;
    switch (control.Is) {
    case editor::form_layout::Control::Led:
        led = Led(control.Column, control.Row);
        return led ? led->Handle() : nullptr;
    case editor::form_layout::Control::Field:
        field = Field(control.Row);
        return field ? field->Handle() : nullptr;
    case editor::form_layout::Control::PushButton:
        button = pushButtons_.at(std::size_t(control.Column)).get();
        return button ? button->Handle() : nullptr;
    }
    return nullptr;
}

std::vector<HWND> LedsWindow::ReadingOrder() const
{
    std::vector<HWND> order;
    for (const editor::form_layout::Control& control : editor::form_layout::ReadingOrder())
        if (HWND handle = HandleOf(control))
            order.push_back(handle);
    return order;
}

void LedsWindow::Draw(const editor::PatternChange& change)
{
    const editor::Pattern& shown = editor_.Shown();
    for (int r = 0; r < device::led_report::kRows; ++r) {
        if (change.Texts.test(std::size_t(r)))
            Field(r)->SetText(shown.RowText(r));
        if (change.Leds.test(std::size_t(r)))
            for (int c = 0; c < device::led_report::kColumns; ++c)
                Led(c, r)->SetDown(shown.Lit(r, c));
    }
}

void LedsWindow::Show(int how)
{
    ::ShowWindow(window_, how);
    // The focus given at start-up selects the text, as entering by Tab does.
    Field(0)->FocusSelectingAll();
    // The first frame, the controls' included, is painted now. A timer's
    // message comes only when the queue has run dry, by which time the
    // frame has been handed to the screen: the device list starts then.
    ::RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (!::SetTimer(window_, kFirstFrameOut, USER_TIMER_MINIMUM, nullptr))
        deviceLoop_.Release();
}

void LedsWindow::SetFormFont()
{
    HFONT old = font_;
    font_ = CreateFormFont(dpi_);
    for (const auto& field : fields_)
        ::SendMessageW(field->Handle(), WM_SETFONT, WPARAM(font_), TRUE);
    for (const auto& button : pushButtons_)
        ::SendMessageW(button->Handle(), WM_SETFONT, WPARAM(font_), TRUE);
    if (old)
        ::DeleteObject(old);
}

void LedsWindow::ApplyDpi(int dpi)
{
    dpi_ = dpi;
    glyph_ = std::make_shared<const LedGlyphBitmaps>(dpi_);
    for (const auto& row : leds_)
        for (const auto& led : row)
            led->SetDpi(dpi_, glyph_);
    for (const auto& field : fields_)
        field->SetDpi(dpi_);
    for (const auto& button : pushButtons_)
        button->SetDpi(dpi_);
    SetFormFont();
}

bool LedsWindow::PreTranslate(MSG& message)
{
    // Input that comes before the first frame's timer finds the list started:
    // the first click goes to every matrix.
    const bool input = (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) ||
                       (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST);
    if (input && !deviceLoop_.Released()) {
        ::KillTimer(window_, kFirstFrameOut);
        deviceLoop_.RunHeldNow();
    }
    // The menu's keys before the form's: none of them is one the form uses.
    if (::TranslateAcceleratorW(window_, accelerators_, &message))
        return true;
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        // Enter clicks the focused push button; in a field it does nothing.
        HWND focus = ::GetFocus();
        for (const auto& button : pushButtons_)
            if (focus == button->Handle()) {
                ::SendMessageW(focus, BM_CLICK, 0, 0);
                return true;
            }
    }
    // Tab and Shift+Tab through the tab stops, selecting a field's text.
    return ::IsDialogMessageW(window_, &message) != 0;
}

void LedsWindow::OnCommand(HWND control, WORD code)
{
    if (code == EN_CHANGE) {
        for (const auto& field : fields_)
            if (field && field->Handle() == control)
                field->TextChanged();
    } else if (code == BN_CLICKED) {
        for (const auto& button : pushButtons_)
            if (button && button->Handle() == control)
                button->Clicked();
    }
}

void LedsWindow::OnMenu(WORD command)
{
    switch (command) {
    case leds_menu::kExit:
        ::PostMessageW(window_, WM_CLOSE, 0, 0);
        break;
    case leds_menu::kShortcuts:
        ::MessageBoxW(window_, leds_menu::ShortcutsText().c_str(), L"Keyboard shortcuts - LEDs", MB_OK);
        break;
    case leds_menu::kAbout:
        ::MessageBoxW(window_, L"LEDs " LEDS_VERSION L"\nThe editor for an 8 x 8 LED matrix.", L"About LEDs",
                      MB_OK | MB_ICONINFORMATION);
        break;
    default:
        break;
    }
}

LRESULT LedsWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // A control's notice; else a menu item or its key (IDOK and
        // IDCANCEL, Enter and Esc, are no command of the menu's).
        if (lParam)
            OnCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        else
            OnMenu(LOWORD(wParam));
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

} // namespace win
