#pragma once

#include "lean_windows.h"

#include "dpi.h"
#include "led_button.h"
#include "led_glyph_bitmap.h"
#include "push_button.h"
#include "row_field.h"

#include "held_event_loop.h"
#include "leds.h"

#include <array>
#include <memory>
#include <vector>

// The LEDs form shown with the Windows controls: the window, its concrete
// controls, and the form TLEDs that works on them. The device list starts
// on the loop's turn after the first frame, so the window shows before any
// device is looked at.
class TLedsWindow : private TLedsControlFactory {
    // What the form posts waits here for the first frame. Made before the
    // form and gone after it.
    hid::HeldEventLoop deviceLoop_;

public:
    static constexpr wchar_t kClassName[] = L"LedsWindow";

    TLedsWindow(std::unique_ptr<hid::HidBackend> backend, hid::EventLoop& loop);
    ~TLedsWindow() override;
    TLedsWindow(const TLedsWindow&) = delete;
    TLedsWindow& operator=(const TLedsWindow&) = delete;

    HWND Handle() const { return window_; }
    // Shows the window and paints it with its controls before it returns;
    // the device list starts once the queue has next run dry.
    void Show(int how);
    // Keys the window handles before the controls see them (Tab, Enter on
    // a push button); true when `message` was used.
    bool PreTranslate(MSG& message);

    TLedButton* SpeedButton1 = nullptr;
    TRowField* Edit1 = nullptr;
    std::unique_ptr<TPushButton> ClearAll;
    std::unique_ptr<TPushButton> SetAll;
    std::unique_ptr<TPushButton> Read;
    std::unique_ptr<TLEDs> Leds;

    // The window's messages (ObjectWindowProcedure).
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    TLedButtonControl* NewLedButton() override;
    TRowFieldControl* NewRowField() override;
    void OnCommand(HWND control, WORD code);
    void ApplyDpi(int dpi);
    void SetFormFont();
    std::array<TPushButton*, 3> PushButtons() const { return {ClearAll.get(), SetAll.get(), Read.get()}; }

    HWND window_ = nullptr;
    int dpi_ = dpi::kDesign;
    HFONT font_ = nullptr;
    std::shared_ptr<const TLedGlyphBitmaps> glyph_;
    std::vector<std::unique_ptr<TLedButton>> ledButtons_;
    std::vector<std::unique_ptr<TRowField>> rowFields_;
};
