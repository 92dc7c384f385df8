#pragma once

#include "led_button.h"
#include "push_button.h"
#include "row_field.h"

#include "held_event_loop.h"
#include "leds.h"

#include <QWidget>

#include <memory>

// The LEDs form shown with Qt Widgets: the window, its concrete controls,
// and the form TLEDs that works on them. The concrete controls stand here
// in the form's own arrangement, for whoever needs the widgets themselves.
// The device list starts on the loop's turn after the first frame, so the
// window shows before any device is looked at.
class TLedsWindow : public QWidget, private TLedsControlFactory {
    // What the form posts waits here for the first frame. Made before the
    // form and gone after it.
    hid::HeldEventLoop deviceLoop_;

public:
    TLedsWindow(std::unique_ptr<hid::HidBackend> backend, hid::EventLoop& loop, QWidget* parent = nullptr);

    TLedButton* SpeedButton1;
    TRowField* Edit1;
    TPushButton* ClearAll;
    TPushButton* SetAll;
    TPushButton* Read;
    std::unique_ptr<TLEDs> Leds;

    // The form's LED at column c, row r, and row r's field, as the widgets
    // this window made for it.
    TLedButton* Led(int c, int r) const { return static_cast<TLedButton*>(Leds->Buttons.at(c).at(r)); }
    TRowField* Field(int r) const { return static_cast<TRowField*>(Leds->Edits.at(r)); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TLedButtonControl* NewLedButton() override;
    TRowFieldControl* NewRowField() override;
    void CentreOnPrimaryScreen();

    bool shownBefore_ = false;
};
