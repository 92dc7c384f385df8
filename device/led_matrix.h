#pragma once

#include "device/device_match.h"
#include "device/hid_device.h"
#include "device/led_report.h"

#include <string>
#include <vector>

namespace device {

// What makes a collection an LED matrix, and the device's half of the send
// and read passes, for any front-end.

// The matrices: vendor 0x07C0, products 0x0140 to 0x015F, usage 0x80. The
// numbers are written once here for the program and its tests; the udev
// rule and the modaliases in data/ say the same, as their tests check.
inline constexpr DeviceMatch kLedMatrix{0x07C0, 0x0140, 0x015F, 0x80};

// True for an LED matrix: vendor and product first, and only then the
// capabilities, so that nothing of another vendor or product is opened.
bool IsLedMatrix(HidDevice& device);

// Report IDs as list and the messages show them: "01,02".
std::string ReportIdList(const std::vector<std::uint8_t>& ids);

// Why the matrix cannot take the rows ("declares no output report",
// "declares several output reports (01,02) and none is known to take the
// rows"), or empty when it can: it declares one output report, numbered or
// not, with room for the report ID byte and at least one row.
std::string WhyNoRows(HidDevice& device);

// Sends `report` as the collection's one output report, exactly
// OutputReportByteLength bytes, with the collection's output report ID in
// byte 0 (0 for one that does not number its reports) whatever `report`
// holds there. Bytes past the 64 of `report` go out as zero. A matrix that
// WhyNoRows() names is refused with EINVAL before anything is opened.
IoResult WriteLedReport(HidDevice& device, const LedReport& report);
// The same report, started as HidDevice::StartWriteReport starts it.
IoResult StartLedReport(HidDevice& device, const LedReport& report);

// True when the collection declares an input report: a matrix without one
// never sends anything to read.
bool SendsReports(HidDevice& device);

// Reads the next input report into the start of `report`, at most 64 bytes
// of it, waiting at most `wait`. The read itself asks for the device's whole
// input report, as some platforms refuse a shorter buffer. Bytes is the
// count stored. A collection without an input report is refused with
// EINVAL before anything is opened.
IoResult ReadLedReport(HidDevice& device, LedReport& report, std::chrono::milliseconds wait = kInputReportWait);

} // namespace device
