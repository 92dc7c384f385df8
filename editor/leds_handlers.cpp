// The editing handlers: keep the LED buttons, the row fields and OutReport
// in step, and start the sends and the read.

#include "leds.h"
#include "row_value.h"

#include "led_matrix.h"

using led_report::RowByte;

void TLEDs::SpeedButton1Click(TLedButtonControl* Sender)
{
    if (RowApplying)
        return;
    const int r = Sender->Tag / 8;
    const int c = Sender->Tag % 8;
    // The other bits of the row come from the field, not from the other LEDs.
    std::uint8_t v = RowValueOf(Edits[r]->Text());
    if (Sender->Down())
        v |= 1u << c;
    else
        v &= ~(1u << c);
    Edits[r]->SetText(RowText(v)); // runs Edit1Change when the text changes
    OutReport[RowByte(r)] = v;
    if (!Updating)
        SendPass();
}

void TLEDs::Edit1Change(TRowFieldControl* Sender)
{
    if (Updating)
        return;
    const int r = Sender->Tag;
    const std::uint8_t v = RowValueOf(Edits[r]->Text());
    RowApplying = true;
    for (int k = 0; k < led_report::kColumns; ++k)
        Buttons[k][r]->SetDown((v >> k) & 1u);
    OutReport[RowByte(r)] = v;
    SendPass();
    RowApplying = false;
}

void TLEDs::ClearAllClick(TPushButtonControl*) { SetEveryLed(false); }

void TLEDs::SetAllClick(TPushButtonControl*) { SetEveryLed(true); }

void TLEDs::SetEveryLed(bool lit)
{
    Updating = true;
    for (int c = 0; c < led_report::kColumns; ++c)
        for (int r = 0; r < led_report::kRows; ++r)
            if (Buttons[c][r]->Down() != lit) {
                Buttons[c][r]->SetDown(lit);
                SpeedButton1Click(Buttons[c][r]);
            }
    for (int r = 0; r < led_report::kRows; ++r)
        OutReport[RowByte(r)] = lit ? 0xFF : 0x00;
    SendPass(); // once for the whole grid, also when nothing changed
    Updating = false;
}

void TLEDs::ReadClick(TPushButtonControl*)
{
    BytesRead = 0;
    ReadPass();
    if (BytesRead == 0)
        return;
    Updating = true;
    for (int r = 0; r < led_report::kRows; ++r)
        for (int c = 0; c < led_report::kColumns; ++c) {
            Buttons[c][r]->SetDown((InReport[RowByte(r)] >> c) & 1u);
            SpeedButton1Click(Buttons[c][r]);
        }
    Updating = false;
    OutReport = InReport; // the next change sends what was read, beyond the rows too
}

void TLEDs::SendPass()
{
    JvHidDeviceController1->OnEnumerate = [this](hid::THidDevice& HidDev, int Idx) { return WriteDevice(HidDev, Idx); };
    JvHidDeviceController1->Enumerate();
}

void TLEDs::ReadPass()
{
    JvHidDeviceController1->OnEnumerate = [this](hid::THidDevice& HidDev, int Idx) { return ReadDevice(HidDev, Idx); };
    JvHidDeviceController1->Enumerate();
}

bool TLEDs::WriteDevice(hid::THidDevice& HidDev, int)
{
    OutReport[led_report::kReportIdByte] = 0;
    if (hid::IsLedMatrix(HidDev))
        hid::WriteLedReport(HidDev, OutReport); // a refused write is not retried
    return true;
}

bool TLEDs::ReadDevice(hid::THidDevice& HidDev, int)
{
    InReport.fill(0);
    if (!hid::IsLedMatrix(HidDev))
        return true;
    const hid::IoResult read = hid::ReadLedReport(HidDev, InReport);
    BytesRead = read.ok() ? static_cast<std::uint32_t>(read.Bytes) : 0;
    return false; // only the first matching device is read, whatever came of it
}
