#pragma once

#include "hid_device.h"
#include "led_report.h"

namespace hid {

// The device's half of the send and read passes, for any front-end.

// True for an LED matrix: vendor and product first, and only then the
// capabilities, so that nothing of another vendor or product is opened.
bool IsLedMatrix(THidDevice& device);

// Sends the first OutputReportByteLength bytes of `report` as one output
// report. A device that declares more than the 64 bytes there are gets
// those 64, never bytes from beyond them.
IoResult WriteLedReport(THidDevice& device, const TLedReport& report);

// Reads the next input report into the start of `report`, at most 64 bytes
// of it, waiting at most `wait`. The read itself asks for the device's whole
// input report, as some platforms refuse a shorter buffer. Bytes is the
// count stored.
IoResult ReadLedReport(THidDevice& device, TLedReport& report, std::chrono::milliseconds wait = kInputReportWait);

} // namespace hid
