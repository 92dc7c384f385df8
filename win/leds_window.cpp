/*
 * Runs the main window: it makes the LED buttons, row fields and push buttons from the form layout
 * and passes what the user does to editor_, which holds the document. Changes come back two ways:
 * Draw updates the rows whose pattern changed, and DocumentChanged refreshes the title, the menu
 * and the frames strip. New, Open, a dropped file and closing go through MayDiscard before the
 * document is given up. Work for the devices is held in deviceLoop_ until the first frame is
 * painted or the first input arrives, whichever comes sooner.
 */
#include "win/leds_window.h"

#include "win/form_font.h"
#include "win/leds_menu.h"
#include "win/leds_window_accessible.h"
#include "win/play_file.h"
#include "win/system_dialogs.h"
#include "windows_common/wide_text.h"
#include "win/window_object.h"

#include "animation/file_format.h"
#include "animation/play_format.h"

#include <shellapi.h>

namespace win {

namespace {

constexpr editor::form_layout::Box kClient{0, 0, editor::form_layout::kClientWidth, editor::form_layout::kClientHeight};
// Fixed border, Close and Minimise; no Maximise, no sizing.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// Files dropped from Explorer come as WM_DROPFILES.
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES;
// The timer that lets the device list start once the first frame is out.
constexpr UINT_PTR kFirstFrameOut = 1;
// The timer that takes a matrix's failure out of the title again, and how
// long it stays there (as long as the Qt window's status line shows it).
constexpr UINT_PTR kDeviceStateShown = 2;
constexpr UINT kDeviceStateShownMs = 10'000;
// What went wrong at start, told once the window shows.
constexpr UINT kTellStartMessage = WM_APP + 1;

// The static's initialiser runs on the first call only, so further windows find the class
// registered.
void RegisterClassOnce()
{
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        // The window's own procedure takes over once the window knows its form.
        windowClass.lpfnWndProc = &::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        // A class brush given as a system colour is the colour's index plus one, since zero means
        // no brush.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
        windowClass.lpszClassName = LedsWindow::kClassName;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

// The frames strip, right of the form, when shown.
constexpr editor::form_layout::Box kStrip{editor::form_layout::kClientWidth, 0, 150,
                                          editor::form_layout::kClientHeight};

// The window's outer size for the form's client area at `dpi`, below the
// menu bar, and the strip's beside it when shown.
SIZE FrameSize(int dpi, bool strip)
{
    // The strip widens the client area in design units, before the scaling, so form and strip are
    // scaled as one.
    editor::form_layout::Box client = kClient;
    if (strip)
        client.Width += kStrip.Width;
    // Adjusting grows the rectangle outwards, which makes left and top negative: the size is the
    // difference of the edges, not right and bottom alone.
    RECT r = dpi::Scale(client, dpi);
    ::AdjustWindowRectExForDpi(&r, kStyle, TRUE, kExStyle, UINT(dpi));
    return {r.right - r.left, r.bottom - r.top};
}

// The focused row field, if one has the focus and a selection.
HWND FieldWithSelection(HWND focus,
                        const std::array<std::unique_ptr<RowFieldControl>, device::led_report::kRows>& fields)
{
    for (const auto& field : fields)
        if (field && field->Handle() == focus) {
            // Equal ends mean a caret without a selection. Copy and Paste then act on frames,
            // although a field has the focus.
            DWORD from = 0, to = 0;
            ::SendMessageW(focus, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
            return from != to ? focus : nullptr;
        }
    return nullptr;
}

// Both callers pass a command within kInvert to kFlipTopBottom, so the default stands for kInvert
// alone. A transform added to the menu needs a case here, or it would invert.
animation::Transform TransformOf(WORD command)
{
    using animation::Transform;
    switch (command) {
    case leds_menu::kShiftUp:
        return Transform::ShiftUp;
    case leds_menu::kShiftDown:
        return Transform::ShiftDown;
    case leds_menu::kShiftLeft:
        return Transform::ShiftLeft;
    case leds_menu::kShiftRight:
        return Transform::ShiftRight;
    case leds_menu::kRotateLeft:
        return Transform::RotateLeft;
    case leds_menu::kRotateRight:
        return Transform::RotateRight;
    case leds_menu::kFlipLeftRight:
        return Transform::FlipLeftRight;
    case leds_menu::kFlipTopBottom:
        return Transform::FlipTopBottom;
    default:
        return Transform::Invert;
    }
}

} // namespace

// The order matters: the window must exist before its DPI is known, the glyph is made for that
// DPI, and the controls take the glyph. DocumentChanged comes last, as it needs the window and its
// menu.
LedsWindow::LedsWindow(std::unique_ptr<device::HidBackend> backend, loops::EventLoop& loop)
    : deviceLoop_(loop),
      editor_(std::move(backend), deviceLoop_, [this](const editor::PatternChange& change) { Draw(change); })
{
    RegisterClassOnce();
    // Created on the primary monitor, whose DPI it then has; centred there
    // with its frame.
    HMONITOR primary = ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    // GetMonitorInfo refuses a structure whose cbSize is not set.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(primary, &monitor);
    // The 100 by 100 is provisional: the real size depends on the DPI, which is read from the
    // window once it exists. The menu now belongs to the window and is destroyed with it.
    window_ = ::CreateWindowExW(kExStyle, kClassName, L"LEDs", kStyle, monitor.rcMonitor.left, monitor.rcMonitor.top,
                                100, 100, nullptr, leds_menu::Create(), ::GetModuleHandleW(nullptr), nullptr);
    accelerators_ = leds_menu::CreateAccelerators();
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ObjectWindowProcedure<LedsWindow>));
    // GetDpiForWindow gives 0 when it fails; the design DPI then keeps the scaling from collapsing
    // to nothing.
    dpi_ = int(::GetDpiForWindow(window_));
    if (dpi_ <= 0)
        dpi_ = dpi::kDesign;
    // Without the strip, which DocumentChanged adds when needed. Half the space left over goes to
    // each side: a frame 400 wide on a monitor 1920 wide starts 760 from its left edge.
    const SIZE frame = FrameSize(dpi_, false);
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
    // Starts at 1 because the first tab stop has none to follow. SetWindowPos places a window
    // behind the one given as its second argument.
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        ::SetWindowPos(HandleOf(tabOrder[i]), HandleOf(tabOrder[i - 1]), 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Only now, since every field and push button must exist to be sent the font.
    SetFormFont();
    editor_.OnDocumentChange([this] { DocumentChanged(); });
    // The window has no status line: a matrix that failed to take a report
    // is told in the title, which a screen reader announces, for a while.
    editor_.OnWriteFailure([this](const std::string& message) {
        // Setting a timer that is already running restarts it, so a second failure replaces the
        // text and is shown for its full time.
        deviceState_ = windows_common::WideFromUtf8(message);
        DocumentChanged();
        ::SetTimer(window_, kDeviceStateShown, kDeviceStateShownMs, nullptr);
    });
    DocumentChanged();
}

LedsWindow::~LedsWindow()
{
    // The handler refers to this window, so it is taken away before anything it uses is torn down.
    editor_.OnWriteFailure({});
    // The controls go first: their handlers refer to the window.
    for (auto& row : leds_)
        for (auto& led : row)
            led.reset();
    for (auto& field : fields_)
        field.reset();
    for (auto& button : pushButtons_)
        button.reset();
    strip_.reset();
    // The pointer to this object is cleared before DestroyWindow, because destroying sends further
    // messages, which must not find an object half taken apart.
    if (window_) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
    // Deleted after the windows that used it: WM_SETFONT hands over the handle, not a copy.
    if (font_)
        ::DeleteObject(font_);
    if (accelerators_)
        ::DestroyAcceleratorTable(accelerators_);
}

// Makes one control and stores it where HandleOf, Draw and the font and DPI changes look for it. A
// push button has no row: its Column is the index into kPushButtons. The handlers copy row and
// column, as they outlive this call.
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
        // The text is set before OnEdited is, so the starting text cannot come back to the editor
        // as an edit.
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

// Null for a control that has not been made, which ReadingOrder leaves out.
HWND LedsWindow::HandleOf(const editor::form_layout::Control& control) const
{
    const LedButtonControl* led = nullptr;
    const RowFieldControl* field = nullptr;
    const PushButtonControl* button = nullptr;
    switch (control.Is) {
    case editor::form_layout::Control::Led:
        // This window's Led takes the column first, while the layout's Led and LedName take the
        // row first.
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
    // The strip is not part of the layout's order; it is read last, and only while it is visible.
    if (stripShown_ && strip_)
        order.push_back(strip_->Handle());
    return order;
}

// The editor's notice that the pattern changed, with one bit per row for the texts and another for
// the LEDs, so either can be updated without the other. Fields and LEDs are used unchecked: they
// must all have been made.
void LedsWindow::Draw(const editor::PatternChange& change)
{
    const editor::Pattern& shown = editor_.Shown();
    for (int r = 0; r < device::led_report::kRows; ++r) {
        if (change.Texts.test(std::size_t(r)))
            Field(r)->SetText(shown.RowText(r));
        // SetDown changes the look only and does not run OnClick, so drawing does not toggle the
        // pattern again.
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
    // Without a timer nothing would start the device work until the first key or mouse message, so
    // it is released at once.
    if (!::SetTimer(window_, kFirstFrameOut, USER_TIMER_MINIMUM, nullptr))
        deviceLoop_.Release();
    // Posted, so that the box opens from the message loop and does not hold up the return from
    // here.
    if (!startMessage_.empty())
        ::PostMessageW(window_, kTellStartMessage, 0, 0);
}

// Gives the controls a font for the present DPI. The old one is deleted only after each control
// has the new one, since until then they still draw with it.
void LedsWindow::SetFormFont()
{
    HFONT old = font_;
    font_ = CreateFormFont(dpi_);
    for (const auto& field : fields_)
        ::SendMessageW(field->Handle(), WM_SETFONT, WPARAM(font_), TRUE);
    for (const auto& button : pushButtons_)
        ::SendMessageW(button->Handle(), WM_SETFONT, WPARAM(font_), TRUE);
    if (strip_)
        ::SendMessageW(strip_->Handle(), WM_SETFONT, WPARAM(font_), TRUE);
    if (old)
        ::DeleteObject(old);
}

// Rescales what is inside the window; the window's own size is left to the caller, which has the
// rectangle Windows suggests.
void LedsWindow::ApplyDpi(int dpi)
{
    dpi_ = dpi;
    // The buttons share the glyph: the old bitmaps go when the last LED has let go of them.
    glyph_ = std::make_shared<const LedGlyphBitmaps>(dpi_);
    for (const auto& row : leds_)
        for (const auto& led : row)
            led->SetDpi(dpi_, glyph_);
    for (const auto& field : fields_)
        field->SetDpi(dpi_);
    for (const auto& button : pushButtons_)
        button->SetDpi(dpi_);
    // Placed even while hidden, so that it is right when shown again.
    if (strip_)
        strip_->Place(dpi::Scale(kStrip, dpi_));
    SetFormFont();
}

// Sees a message before it is dispatched; true means that it is used up and must not be dispatched
// as well. The accelerators come first, then Enter on a push button, then the dialog keys.
bool LedsWindow::PreTranslate(MSG& message)
{
    // Input that comes before the first frame's timer finds the list started:
    // the first click goes to every matrix.
    const bool input = (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) ||
                       (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST);
    // The held work runs here and now, so the timer that would have released it is stopped.
    if (input && !deviceLoop_.Released()) {
        ::KillTimer(window_, kFirstFrameOut);
        deviceLoop_.RunHeldNow();
    }
    // The menu's keys before the form's: none of them is one the form uses.
    if (::TranslateAcceleratorW(window_, accelerators_, &message))
        return true;
    // With the focus elsewhere Enter falls through to IsDialogMessage, which may turn it into
    // IDOK; OnMenu has no case for that and ignores it.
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

// Hands a notice back to the object whose window sent it. Entries can still be null here, as the
// constructor fills the arrays one control at a time and windows may send notices meanwhile.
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
    using namespace leds_menu;
    const animation::Document& document = editor_.Document();
    // Relies on the transforms being numbered without a gap from kInvert to kFlipTopBottom.
    if (command >= kInvert && command <= kFlipTopBottom) {
        editor_.Transform(TransformOf(command), animation::Scope::CurrentFrame);
        return;
    }
    // Maps back to the current frame's command: 151 - 150 + 111 = 112, kShiftUp. The range is 150
    // to 158, for nine transforms.
    if (command >= kEveryFrame && command < kEveryFrame + kTransforms) {
        editor_.Transform(TransformOf(WORD(command - kEveryFrame + kInvert)), animation::Scope::EveryFrame);
        return;
    }
    switch (command) {
    case kNew:
        if (MayDiscard()) {
            // Cleared so that the next Save asks for a name, and before Open, so that a title set
            // during it no longer shows the old file.
            path_.clear();
            editor_.Open(animation::Document());
        }
        break;
    case kOpen:
        // The question about unsaved work comes before the file dialog; cancelling either leaves
        // the document as it is.
        if (MayDiscard())
            if (const auto path = AskOpenPath(window_, path_))
                OpenFile(*path);
        break;
    case kSave:
        Save();
        break;
    case kSaveAs:
        SaveAs();
        break;
    case kImport:
        Import();
        break;
    case kExport:
        Export();
        break;
    // Leaves by way of WM_CLOSE, so the menu asks about unsaved changes just as the Close button
    // does.
    case kExit:
        ::PostMessageW(window_, WM_CLOSE, 0, 0);
        break;
    case kUndo:
        editor_.Undo();
        break;
    case kRedo:
        editor_.Redo();
        break;
    case kCopy:
        Copy();
        break;
    case kPaste:
        Paste();
        break;
    case kNewFrame:
        editor_.InsertFrame();
        break;
    case kDuplicateFrame:
        editor_.DuplicateFrame();
        break;
    case kDeleteFrame:
        editor_.DeleteFrame();
        break;
    case kMoveEarlier:
        editor_.MoveFrameEarlier();
        break;
    case kMoveLater:
        editor_.MoveFrameLater();
        break;
    case kPreviousFrame:
        // The first frame has none before it, and 0 - 1 would be no index.
        if (document.Current() > 0)
            editor_.GoToFrame(document.Current() - 1);
        break;
    case kNextFrame:
        // Does not wrap round: at the last of 12 frames, Current() is 11 and 12 < 12 fails.
        if (document.Current() + 1 < document.Count())
            editor_.GoToFrame(document.Current() + 1);
        break;
    case kHoldTime:
        // The dialog starts from the current frame's hold; without an answer nothing is set.
        if (const auto hold = AskHold(window_, document.CurrentFrame().Hold))
            editor_.SetHold(*hold);
        break;
    case kPlay:
        // One command for both: what it does depends on whether the animation is running at this
        // moment.
        if (editor_.Playing())
            editor_.Stop();
        else
            editor_.Play(editor_.Repeats());
        break;
    case kLoop:
        editor_.SetRepeat(!editor_.Repeats());
        // Called directly, so that the check mark follows the new setting at once.
        DocumentChanged();
        break;
    case kShortcuts:
        ::MessageBoxW(window_, ShortcutsText().c_str(), L"Keyboard shortcuts - LEDs", MB_OK);
        break;
    case kAbout:
        ::MessageBoxW(window_, L"LEDs " LEDS_VERSION L"\nThe editor for an 8 x 8 LED matrix.", L"About LEDs",
                      MB_OK | MB_ICONINFORMATION);
        break;
    default:
        break;
    }
}

// Rebuilds everything from the present state rather than from what changed, so it may be called at
// any time once the window and menu exist. The editor's notices, the Loop command and the failure
// timer all end here.
void LedsWindow::DocumentChanged()
{
    const animation::Document& document = editor_.Document();
    // A changed document with a file reads "*Name - LEDs", and a device failure is added at the
    // end while it is told.
    std::wstring title = path_.empty() ? L"LEDs" : FileName(path_) + L" - LEDs";
    if (document.Modified())
        title = L"*" + title;
    if (!deviceState_.empty())
        title += L" - " + deviceState_;
    ::SetWindowTextW(window_, title.c_str());
    HMENU menu = ::GetMenu(window_);
    // Items are found by command and not by position, which also reaches those inside the popups.
    const auto enable = [menu](WORD item, bool on) { ::EnableMenuItem(menu, item, on ? MF_ENABLED : MF_GRAYED); };
    enable(leds_menu::kUndo, document.CanUndo());
    enable(leds_menu::kRedo, document.CanRedo());
    enable(leds_menu::kPreviousFrame, document.Current() > 0);
    enable(leds_menu::kNextFrame, document.Current() + 1 < document.Count());
    enable(leds_menu::kMoveEarlier, document.Current() > 0);
    enable(leds_menu::kMoveLater, document.Current() + 1 < document.Count());
    // The play item says what it does now: a screen reader reads the state.
    ::ModifyMenuW(menu, leds_menu::kPlay, MF_BYCOMMAND | MF_STRING, leds_menu::kPlay,
                  editor_.Playing() ? L"&Stop\tF5" : L"&Play\tF5");
    ::CheckMenuItem(menu, leds_menu::kLoop, MF_BYCOMMAND | (editor_.Repeats() ? MF_CHECKED : MF_UNCHECKED));
    // The strip appears with the second frame. It is not hidden here when the count falls back to
    // one, so the window does not jump in width.
    if (document.Count() > 1 && !stripShown_)
        ShowStrip(true);
    // The strip keeps a pointer to the frames, not a copy, so it must be given them anew after
    // each change of the document.
    if (strip_ && stripShown_)
        strip_->Show(document.Frames(), document.Current());
}

// Makes the strip when it is first needed and from then on only shows or hides it; the window's
// width follows.
void LedsWindow::ShowStrip(bool shown)
{
    if (shown && !strip_) {
        // The strip did not exist when SetFormFont last ran, so it is sent the current font here.
        strip_ = std::make_unique<FramesStripControl>(window_, dpi::Scale(kStrip, dpi_));
        strip_->OnChoose = [this](std::size_t index) { editor_.GoToFrame(index); };
        strip_->OnMove = [this](std::size_t from, std::size_t to) { editor_.MoveFrame(from, to); };
        ::SendMessageW(strip_->Handle(), WM_SETFONT, WPARAM(font_), FALSE);
        // After the push buttons in the tab order.
        ::SetWindowPos(strip_->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    stripShown_ = shown;
    RECT frame{};
    ::GetWindowRect(window_, &frame);
    // Only the size changes. The top-left corner stays, so the window grows to the right.
    const SIZE size = FrameSize(dpi_, shown);
    ::SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // SW_SHOWNA shows the strip without activating it, so the focus stays where the user was
    // working.
    if (strip_)
        ::ShowWindow(strip_->Handle(), shown ? SW_SHOWNA : SW_HIDE);
}

// True when the document may be replaced or closed: it has no changes, they were saved, or the
// user gives them up.
bool LedsWindow::MayDiscard()
{
    if (!editor_.Document().Modified())
        return true;
    const std::wstring question = L"Do you want to save the changes to " +
                                  (path_.empty() ? std::wstring(L"the new animation") : FileName(path_)) + L"?";
    switch (::MessageBoxW(window_, question.c_str(), L"LEDs", MB_YESNOCANCEL | MB_ICONWARNING)) {
    case IDYES:
        // Yes lets the caller go on only when the save succeeded. A cancelled file dialog or a
        // failed write counts as a no, so the work is kept.
        return Save();
    case IDNO:
        return true;
    // Cancel, Esc and a box that could not be shown all keep the document.
    default:
        return false;
    }
}

// A document that has no file yet is asked for its name. True means that the file was written,
// which MayDiscard relies on.
bool LedsWindow::Save() { return path_.empty() ? SaveAs() : SaveTo(path_); }

bool LedsWindow::SaveAs()
{
    const auto path = AskSavePath(window_, path_);
    return path && SaveTo(*path);
}

bool LedsWindow::SaveTo(const std::wstring& path)
{
    // The answer is the reason for a failure; empty means that the file was written.
    const std::wstring why = WritePlayFile(path, editor_.Document().Frames());
    if (!why.empty()) {
        // The old file is whole and the work stays, modified.
        const std::wstring message = L"The animation could not be saved to " + FileName(path) + L".\n\n" + why;
        ::MessageBoxW(window_, message.c_str(), L"LEDs", MB_OK | MB_ICONERROR);
        return false;
    }
    // The path changes only after a successful write, so a failed Save As leaves Save with the
    // former file. It is set before MarkSaved, so that a title set then has the new name.
    path_ = path;
    editor_.MarkSaved();
    return true;
}

// Replaces the document without asking about unsaved changes: the callers for the menu and for
// dropped files have asked MayDiscard. On failure the document and path_ stay as they were.
bool LedsWindow::OpenFile(const std::wstring& path)
{
    auto read = ReadAnimationFile(path);
    if (const auto* why = std::get_if<std::wstring>(&read)) {
        const std::wstring message = L"Cannot open " + FileName(path) + L":\n\n" + *why;
        // At start the window is not visible yet, so the message is kept, and Show posts
        // kTellStartMessage for it.
        if (::IsWindowVisible(window_))
            ::MessageBoxW(window_, message.c_str(), L"LEDs", MB_OK | MB_ICONERROR);
        else
            startMessage_ = message; // told once the window shows
        return false;
    }
    auto& opened = std::get<OpenedFile>(read);
    // Only a play file is saved over: a picture's frames are saved as a
    // play file once named.
    path_ = opened.PlayFile ? path : std::wstring();
    editor_.Open(animation::Document(std::move(opened.Frames)));
    return true;
}

void LedsWindow::OpenAtStart(const std::wstring& path)
{
    if (!OpenFile(path))
        return;
    // The list is not started yet: the opening's send reached no matrix.
    // Once it has (the calls held run in order), the first frame goes out.
    deviceLoop_.Post([this] { editor_.Open(animation::Document(editor_.Document().Frames())); });
}

void LedsWindow::Import()
{
    // Playing stops before the dialog opens, and stays stopped even if the dialog is cancelled.
    editor_.Stop();
    const auto chosen = AskImportPath(window_, path_);
    if (!chosen)
        return;
    // The core's rule: what the bytes show, else what the name says, else
    // the dialog's filter.
    auto read = ReadAnimationFile(chosen->Path, chosen->Filter.value_or(animation::FileFormat::Play));
    std::wstring why;
    if (const auto* refused = std::get_if<std::wstring>(&read))
        why = *refused;
    else if (std::get<OpenedFile>(read).Frames.empty())
        why = L"It holds no frame.";
    if (!why.empty()) {
        const std::wstring message = L"Cannot import " + FileName(chosen->Path) + L":\n\n" + why;
        ::MessageBoxW(window_, message.c_str(), L"LEDs", MB_OK | MB_ICONERROR);
        return;
    }
    // The frames join the present document as pasted ones. path_ is untouched, so Save still
    // writes to the same file.
    editor_.PasteFrames(std::move(std::get<OpenedFile>(read).Frames));
}

void LedsWindow::Export()
{
    const auto chosen = AskExportPath(window_, path_);
    if (!chosen)
        return;
    // The name's extension, where it is a format written; else the filter.
    std::wstring path = chosen->Path;
    // The format is settled in three steps: the name's extension if that format can be written,
    // else the dialog's filter, else the play format.
    std::optional<animation::FileFormat> format = animation::FormatOfName(windows_common::Utf8FromWide(path));
    if (!format || !animation::Describe(*format).Writable)
        format = chosen->Filter;
    if (!format)
        format = animation::FileFormat::Play;
    // Looks at the file name only, since a folder in the path may have a dot. A name that has a
    // dot keeps what the user typed.
    if (FileName(path).find(L'.') == std::wstring::npos) {
        // Extensions is a list parted by spaces, and the first is added. With a single one find
        // gives npos, and substr then takes the whole text.
        const std::string_view extensions = animation::Describe(*format).Extensions;
        path += windows_common::WideFromUtf8(std::string(extensions.substr(0, extensions.find(' '))));
    }
    const std::wstring why = WriteAnimationFile(path, *format, SelectedFrames());
    if (!why.empty()) {
        // Nothing of the work changes: it is neither saved nor lost.
        const std::wstring message = L"The frames could not be exported to " + FileName(path) + L".\n\n" + why;
        ::MessageBoxW(window_, message.c_str(), L"LEDs", MB_OK | MB_ICONERROR);
    }
}

// What Copy and Export work on: the strip's selection in order, else the current frame, so the
// result is never empty.
std::vector<animation::Frame> LedsWindow::SelectedFrames() const
{
    const animation::Document& document = editor_.Document();
    std::vector<animation::Frame> frames;
    if (stripShown_ && strip_)
        for (const std::size_t index : strip_->Selected())
            if (index < document.Count())
                frames.push_back(document.Frames()[index]);
    if (frames.empty())
        frames.push_back(document.CurrentFrame());
    return frames;
}

void LedsWindow::Copy()
{
    // Text selected in a row field goes first: Ctrl+C is an accelerator, so the field does not see
    // the key itself and is sent WM_COPY.
    if (HWND field = FieldWithSelection(::GetFocus(), fields_)) {
        ::SendMessageW(field, WM_COPY, 0, 0);
        return;
    }
    // In the loop below, the break in "a\nb" is at 1; inserting the return moves it to 2, and the
    // search goes on from 3. Going on from 2 would find the same break again without end.
    std::string text = animation::WriteFrames(SelectedFrames());
    // The clipboard's text has Windows' line breaks.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.insert(at, 1, '\r');
    SetClipboardText(window_, windows_common::WideFromUtf8(text));
}

void LedsWindow::Paste()
{
    if (HWND field = FieldWithSelection(::GetFocus(), fields_)) {
        ::SendMessageW(field, WM_PASTE, 0, 0);
        return;
    }
    // Text comes before a picture: the picture is looked at only when there is no text. Text that
    // holds no frames is reported, even if a picture is there as well.
    const auto text = ClipboardText(window_);
    if (!text) {
        if (const auto picture = ClipboardPictureFile(window_))
            PastePicture(*picture);
        else
            ::MessageBoxW(window_, L"The clipboard holds neither frames nor a picture.", L"LEDs",
                          MB_OK | MB_ICONWARNING);
        return;
    }
    auto parsed = animation::ParseFrames(windows_common::Utf8FromWide(*text));
    if (const auto* error = std::get_if<animation::FrameError>(&parsed)) {
        const std::wstring message =
            L"The clipboard holds no frames: " + windows_common::WideFromUtf8(animation::Describe(*error));
        ::MessageBoxW(window_, message.c_str(), L"LEDs", MB_OK | MB_ICONWARNING);
        return;
    }
    auto frames = std::get<std::vector<animation::Frame>>(std::move(parsed));
    // Text that parses to an empty list changes nothing and brings no message.
    if (!frames.empty())
        editor_.PasteFrames(std::move(frames));
}

void LedsWindow::PastePicture(const ClipboardPicture& picture)
{
    // A strip is its frames; anything else is fitted to the matrix.
    animation::PictureOptions options;
    options.Fit = true;
    // The result is either the frames or the reason why the picture was refused, and the document
    // is touched only in the first case.
    auto read = animation::ReadAnimation(picture.Format, picture.Bytes, options);
    if (const auto* why = std::get_if<std::string>(&read)) {
        const std::wstring message =
            L"The clipboard's picture could not be taken: " + windows_common::WideFromUtf8(*why) + L".";
        ::MessageBoxW(window_, message.c_str(), L"LEDs", MB_OK | MB_ICONWARNING);
        return;
    }
    auto& frames = std::get<std::vector<animation::Frame>>(read);
    if (!frames.empty())
        editor_.PasteFrames(std::move(frames));
}

// The window's messages, reached through ObjectWindowProcedure. Zero says that a message is dealt
// with; what is not handled here goes to DefWindowProc.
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
        // The contents are rescaled first, then the window takes the rectangle that Windows
        // suggests for the new DPI. The high word of wParam is that DPI.
        ApplyDpi(HIWORD(wParam));
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        ::SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_TIMER:
        // A Windows timer repeats until it is killed, so the timers are stopped at their first
        // tick.
        if (wParam == kDeviceStateShown) {
            ::KillTimer(window_, kDeviceStateShown);
            deviceState_.clear();
            DocumentChanged();
            return 0;
        }
        if (wParam != kFirstFrameOut)
            return ::DefWindowProcW(window_, message, wParam, lParam);
        ::KillTimer(window_, kFirstFrameOut);
        // The usual start of the device work, when no input came before the first frame was out.
        deviceLoop_.Release();
        return 0;
    case WM_NOTIFY:
        // strip_ is still null while the strip's own constructor runs, and notices sent then go to
        // the default handling.
        if (strip_) {
            LRESULT result = 0;
            if (strip_->OnNotify(*reinterpret_cast<const NMHDR*>(lParam), result))
                return result;
        }
        return ::DefWindowProcW(window_, message, wParam, lParam);
    case WM_DROPFILES: {
        const std::vector<std::wstring> files = DroppedFiles(reinterpret_cast<HDROP>(wParam));
        // Only the first of several dropped files is opened.
        if (!files.empty() && MayDiscard())
            OpenFile(files.front());
        return 0;
    }
    case kTellStartMessage:
        ::MessageBoxW(window_, startMessage_.c_str(), L"LEDs", MB_OK | MB_ICONERROR);
        // Cleared once told, so the text is not kept for a later showing.
        startMessage_.clear();
        return 0;
    case WM_CLOSE:
        // Zero is returned either way: DefWindowProc would destroy the window even after the user
        // chose Cancel.
        if (MayDiscard())
            ::DestroyWindow(window_);
        return 0;
    // Ends the message loop, as the application has no other reason to go on once this window is
    // gone.
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    case WM_GETOBJECT:
        // A zero answer means that the request is not one answered here, so the default handling
        // takes it.
        if (const LRESULT answer = AnswerLedsWindowGetObject(window_, wParam, lParam))
            return answer;
        return ::DefWindowProcW(window_, message, wParam, lParam);
    default:
        return ::DefWindowProcW(window_, message, wParam, lParam);
    }
}

} // namespace win
