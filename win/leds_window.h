#pragma once

#include "windows_common/lean_windows.h"

#include "win/dpi.h"
#include "win/frames_strip_control.h"
#include "win/led_button_control.h"
#include "win/led_glyph_bitmaps.h"
#include "win/push_button_control.h"
#include "win/row_field_control.h"
#include "win/system_dialogs.h"

#include "editor/form_layout.h"
#include "loops/held_event_loop.h"
#include "device/led_report.h"
#include "editor/matrix_editor.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace win {

// The LEDs window on the Windows controls, a view of its MatrixEditor: it
// makes its controls from the form's layout, scaled to the monitor's DPI,
// draws the pattern and hands the user's input to the editor. The device
// list starts on the loop's turn after the first frame, so the window shows
// before any device is looked at. Around the form: the menu bar, the
// frames strip (once there is more than one frame), the title with the
// file's name, and the files themselves; every edit is the editor's.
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
    // Keys the window handles before the controls see them (the menu's
    // keys, Tab, Enter on a push button); true when `message` was used.
    bool PreTranslate(MSG& message);

    // Opens `path` before the window shows, as `leds.exe FILE` does: its
    // first frame is sent once when the device list has started. A file
    // that cannot be read gets Open's message and an empty document.
    void OpenAtStart(const std::wstring& path);
    // The file the work is saved to, if any.
    const std::wstring& Path() const { return path_; }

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
    // The document moved: title, menu, strip.
    void DocumentChanged();
    void ShowStrip(bool shown);
    // Save / Discard / Cancel before the work would go; true to go on.
    bool MayDiscard();
    bool Save();
    bool SaveAs();
    bool SaveTo(const std::wstring& path);
    // Opens `path`, telling the user why not when it cannot be read.
    bool OpenFile(const std::wstring& path);
    // File > Import: the frames of a file of any format read go in as a
    // paste does; File > Export: the frames chosen in the strip (else the
    // current one) to a file of any format written.
    void Import();
    void Export();
    // The strip's selected frames in order, else the current one.
    std::vector<animation::Frame> SelectedFrames() const;
    void Copy();
    void Paste();
    // The clipboard's picture, through the core's picture rules (fitted).
    void PastePicture(const ClipboardPicture& picture);
    void ApplyDpi(int dpi);
    void SetFormFont();

    HWND window_ = nullptr;
    int dpi_ = dpi::kDesign;
    HFONT font_ = nullptr;
    HACCEL accelerators_ = nullptr;
    std::wstring path_;
    std::wstring startMessage_;                 // why the file at start could not be opened
    std::wstring deviceState_;                  // a matrix's failure, in the title for a while
    std::unique_ptr<FramesStripControl> strip_; // made when first shown
    bool stripShown_ = false;
    std::shared_ptr<const LedGlyphBitmaps> glyph_;
    editor::MatrixEditor editor_;
    std::array<std::array<std::unique_ptr<LedButtonControl>, device::led_report::kColumns>, device::led_report::kRows>
        leds_; // [row][column]
    std::array<std::unique_ptr<RowFieldControl>, device::led_report::kRows> fields_;
    std::array<std::unique_ptr<PushButtonControl>, editor::form_layout::kPushButtons.size()> pushButtons_;
};

} // namespace win
