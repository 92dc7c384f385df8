// The form's creation: the handlers bound to the controls of its
// description, the device controller, and the grid cloned from the two
// templates.

#include "leds.h"

#include <string>

namespace {

// What a row's value means, read after the field's name.
constexpr char kRowValueDescription[] = "The row's value in hexadecimal, bit 0 the leftmost LED";

} // namespace

TLEDs::TLEDs(const TDescription& description, TLedsControlFactory& factory, std::unique_ptr<hid::HidBackend> backend,
             hid::EventLoop& loop)
    : SpeedButton1(description.SpeedButton1),
      Edit1(description.Edit1),
      ClearAll(description.ClearAll),
      SetAll(description.SetAll),
      Read(description.Read),
      factory_(factory)
{
    // Each handler is bound after its control's settings: Edit1 already
    // holds "00", so binding raises nothing.
    SpeedButton1->GroupIndex = 1;
    SpeedButton1->OnClick = [this](TLedButtonControl* Sender) { SpeedButton1Click(Sender); };
    Edit1->OnChange = [this](TRowFieldControl* Sender) { Edit1Change(Sender); };
    ClearAll->OnClick = [this](TPushButtonControl* Sender) { ClearAllClick(Sender); };
    SetAll->OnClick = [this](TPushButtonControl* Sender) { SetAllClick(Sender); };
    Read->OnClick = [this](TPushButtonControl* Sender) { ReadClick(Sender); };
    JvHidDeviceController1 = std::make_unique<hid::THidDeviceController>(std::move(backend), loop);
    FormCreate(this);
}

void TLEDs::FormCreate(TLEDs*)
{
    Buttons[0][0] = SpeedButton1;
    Edits[0] = Edit1;
    const TRect led = SpeedButton1->Bounds();
    for (int c = 1; c < led_report::kColumns; ++c) {
        TLedButtonControl* button = factory_.NewLedButton();
        Buttons[c][0] = button;
        button->Move(led.Left + c * led.Width, led.Top);
        button->AllowAllUp = true;
        button->GroupIndex = c + 1;
        button->Tag = c;
        button->OnClick = SpeedButton1->OnClick;

        TRowFieldControl* field = factory_.NewRowField();
        Edits[c] = field;
        const TRect template_ = Edit1->Bounds();
        // One LED height (22) below the field above, not one field height
        // (21), so that each field stands level with its row of LEDs.
        field->SetBounds({template_.Left, Edits[c - 1]->Bounds().Top + led.Height, template_.Width,
                          field->Bounds().Height});
        field->SetMaxLength(Edit1->MaxLength());
        field->SetText("00");
        field->Tag = c;
        field->SetTabOrder(c);
        field->OnChange = Edit1->OnChange;
    }
    for (int r = 1; r < led_report::kRows; ++r) {
        for (int c = 0; c < led_report::kColumns; ++c) {
            TLedButtonControl* button = factory_.NewLedButton();
            Buttons[c][r] = button;
            const TRect above = Buttons[c][r - 1]->Bounds();
            button->Move(above.Left, above.Top + led.Height);
            button->AllowAllUp = true;
            button->GroupIndex = r * 8 + c + 10;
            button->Tag = r * 8 + c;
            button->OnClick = SpeedButton1->OnClick;
        }
    }
    // Named for people, counting from 1; the LEDs need no description, the
    // field says what their row adds up to.
    for (int r = 0; r < led_report::kRows; ++r) {
        for (int c = 0; c < led_report::kColumns; ++c)
            Buttons[c][r]->SetAccessibleName("Row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1));
        Edits[r]->SetAccessibleName("Row " + std::to_string(r + 1) + " value");
        Edits[r]->SetAccessibleDescription(kRowValueDescription);
    }
    OutReport.fill(0);
    InReport.fill(0);
}
