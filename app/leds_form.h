#pragma once

#include "led_button.h"
#include "push_button.h"
#include "row_field.h"

#include "hid_device_controller.h"
#include "led_report.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

// The program's one window, "LEDs": the 8 x 8 grid of LED buttons, a
// hexadecimal field per row, and "Clear All", "Set All" and "Read". The
// pattern is held three times over, by the buttons, the fields and bytes 1
// to 8 of OutReport, and every change on screen is sent at once to every
// attached LED matrix.
class TLEDs : public QWidget {
public:
    explicit TLEDs(std::unique_ptr<hid::HidBackend> backend, QWidget* parent = nullptr);

    TLedButton* SpeedButton1;
    TRowField* Edit1;
    TPushButton* ClearAll;
    TPushButton* SetAll;
    TPushButton* Read;
    hid::THidDeviceController* JvHidDeviceController1;
    bool Updating = false;    // a bulk change is under way: LED clicks update fields and bytes but send nothing
    bool RowApplying = false; // a row value is being applied to its LEDs: LED clicks do nothing
    std::array<std::array<TLedButton*, led_report::kRows>, led_report::kColumns> Buttons{}; // [column][row]
    std::array<TRowField*, led_report::kRows> Edits{};
    TLedReport OutReport{};
    TLedReport InReport{};
    std::uint32_t BytesRead = 0;

    void FormCreate(QObject* Sender);
    void ClearAllClick(QObject* Sender);
    void SetAllClick(QObject* Sender);
    void ReadClick(QObject* Sender);
    void SpeedButton1Click(TLedButton* Sender);
    void Edit1Change(TRowField* Sender);
    bool WriteDevice(hid::THidDevice& HidDev, int Idx);
    bool ReadDevice(hid::THidDevice& HidDev, int Idx);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SendPass();
    void ReadPass();
    void SetEveryLed(bool lit);
    void CentreOnPrimaryScreen();

    bool shownBefore_ = false;
};
