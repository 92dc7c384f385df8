#pragma once

#include "windows_common/lean_windows.h"

#include "win/dpi.h"
#include "win/led_button_control.h"
#include "win/led_glyph_bitmaps.h"
#include "win/push_button_control.h"
#include "win/row_field_control.h"

#include "editor/form_layout.h"
#include "loops/held_event_loop.h"
#include "device/led_report.h"
#include "editor/matrix_editor.h"

#include <array>
#include <memory>
#include <vector>

namespace win {

// The LEDs window on the Windows controls, a view of its MatrixEditor: it
// makes its controls from the form's layout, scaled to the monitor's DPI,
// draws the pattern and hands the user's input to the editor. The device
// list starts on the loop's turn after the first frame, so the window shows
// before any device is looked at.
class LedsWindow {
    // What the editor posts waits here for the first frame. Made before the
    // editor and gone after it.
    loops::HeldEventLoop deviceLoop_;

public:
    static constexpr wchar_t kClassName[] = L"LedsWindow";

    LedsWindow(std::unique_ptr<device::HidBackend> backend, loops::EventLoop& loop);
    ~LedsWindow();
    LedsWindow(const LedsWindow&) = delete;
    LedsWindow& operator=(const LedsWindow&) = delete;

    HWND Handle() const { return window_; }
    // Shows the window and paints it with its controls before it returns;
    // the device list starts once the queue has next run dry.
    void Show(int how);
    // Keys the window handles before the controls see them (Tab, Enter on
    // a push button); true when `message` was used.
    bool PreTranslate(MSG& message);

    // The LED at column c, row r, and row r's field.
    LedButtonControl* Led(int c, int r) const { return leds_.at(std::size_t(r)).at(std::size_t(c)).get(); }
    RowFieldControl* Field(int r) const { return fields_.at(std::size_t(r)).get(); }

    editor::MatrixEditor& Editor() { return editor_; }
    const editor::MatrixEditor& Editor() const { return editor_; }

    // The controls in the order the form is read (form_layout::ReadingOrder),
    // those there are: none once the window is going.
    std::vector<HWND> ReadingOrder() const;

    // The window's messages (ObjectWindowProcedure).
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void Make(const editor::form_layout::Control& control);
    HWND HandleOf(const editor::form_layout::Control& control) const;
    // Shows what the editor changed.
    void Draw(const editor::PatternChange& change);
    void OnCommand(HWND control, WORD code);
    // A menu item, chosen or by its key (leds_menu::Command).
    void OnMenu(WORD command);
    void ApplyDpi(int dpi);
    void SetFormFont();

    HWND window_ = nullptr;
    int dpi_ = dpi::kDesign;
    HFONT font_ = nullptr;
    HACCEL accelerators_ = nullptr;
    std::shared_ptr<const LedGlyphBitmaps> glyph_;
    editor::MatrixEditor editor_;
    std::array<std::array<std::unique_ptr<LedButtonControl>, device::led_report::kColumns>, device::led_report::kRows>
        leds_; // [row][column]
    std::array<std::unique_ptr<RowFieldControl>, device::led_report::kRows> fields_;
    std::array<std::unique_ptr<PushButtonControl>, editor::form_layout::kPushButtons.size()> pushButtons_;
};

} // namespace win
