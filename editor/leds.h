#pragma once

#include "leds_controls.h"

#include "event_loop.h"
#include "hid_device_controller.h"
#include "led_report.h"

#include <array>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

// The program's one form, "LEDs", whatever toolkit shows it: the 8 x 8
// grid of LED buttons, a hexadecimal field per row, and "Clear All", "Set
// All" and "Read". The pattern is held three times over, by the buttons,
// the fields and bytes 1 to 8 of OutReport, and every change on screen is
// sent at once to every attached LED matrix.
class TLEDs {
public:
    // The controls of the form's description, made by the front-end with
    // their settings in place: the template LED at (8, 8), the template
    // field at (204, 8) holding "00", and the three push buttons.
    struct TDescription {
        TLedButtonControl* SpeedButton1;
        TRowFieldControl* Edit1;
        TPushButtonControl* ClearAll;
        TPushButtonControl* SetAll;
        TPushButtonControl* Read;
    };

    // Binds the handlers, makes the device controller (which posts its
    // first scan to `loop`) and runs FormCreate. Sends and reads nothing.
    TLEDs(const TDescription& description, TLedsControlFactory& factory, std::unique_ptr<hid::HidBackend> backend,
          hid::EventLoop& loop);
    TLEDs(const TLEDs&) = delete;
    TLEDs& operator=(const TLEDs&) = delete;

    TLedButtonControl* SpeedButton1;
    TRowFieldControl* Edit1;
    TPushButtonControl* ClearAll;
    TPushButtonControl* SetAll;
    TPushButtonControl* Read;
    std::unique_ptr<hid::THidDeviceController> JvHidDeviceController1;
    bool Updating = false;    // a bulk change is under way: LED clicks update fields and bytes but send nothing
    bool RowApplying = false; // a row value is being applied to its LEDs: LED clicks do nothing
    std::array<std::array<TLedButtonControl*, led_report::kRows>, led_report::kColumns> Buttons{}; // [column][row]
    std::array<TRowFieldControl*, led_report::kRows> Edits{};
    TLedReport OutReport{};
    TLedReport InReport{};
    std::uint32_t BytesRead = 0;

    // One of the form's controls, as assistive technology is told of it.
    using TReadingItem = std::variant<TLedButtonControl*, TRowFieldControl*, TPushButtonControl*>;
    // The controls in the order a sighted user reads the form: each row's
    // LEDs left to right, then its field; then "Clear All", "Set All",
    // "Read". Neither the order of creation nor the tab order, which
    // stay as they are.
    std::vector<TReadingItem> ReadingOrder() const;

    void FormCreate(TLEDs* Sender);
    void ClearAllClick(TPushButtonControl* Sender);
    void SetAllClick(TPushButtonControl* Sender);
    void ReadClick(TPushButtonControl* Sender);
    void SpeedButton1Click(TLedButtonControl* Sender);
    void Edit1Change(TRowFieldControl* Sender);
    bool WriteDevice(hid::THidDevice& HidDev, int Idx);
    bool ReadDevice(hid::THidDevice& HidDev, int Idx);

private:
    void SendPass();
    void ReadPass();
    void SetEveryLed(bool lit);

    TLedsControlFactory& factory_;
};
