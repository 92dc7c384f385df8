#pragma once

#include "led_button.h"
#include "push_button.h"
#include "row_field.h"

#include "leds.h"

#include <QWidget>

#include <array>
#include <memory>

// The LEDs form shown with Qt Widgets: the window, its concrete controls,
// and the form TLEDs that works on them. The concrete controls stand here
// in the form's own arrangement, for whoever needs the widgets themselves.
class TLedsWindow : public QWidget, private TLedsControlFactory {
public:
    TLedsWindow(std::unique_ptr<hid::HidBackend> backend, hid::EventLoop& loop, QWidget* parent = nullptr);
    ~TLedsWindow() override;

    TLedButton* SpeedButton1;
    TRowField* Edit1;
    TPushButton* ClearAll;
    TPushButton* SetAll;
    TPushButton* Read;
    std::array<std::array<TLedButton*, led_report::kRows>, led_report::kColumns> Buttons{}; // [column][row]
    std::array<TRowField*, led_report::kRows> Edits{};
    std::unique_ptr<TLEDs> Leds;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TLedButtonControl* NewLedButton() override;
    TRowFieldControl* NewRowField() override;
    void CentreOnPrimaryScreen();

    bool shownBefore_ = false;
};
