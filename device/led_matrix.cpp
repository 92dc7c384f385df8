/*
 * Fits the fixed 64-byte LED report to whatever length the collection declares, and back. Both
 * senders ask WhyNoRows() first and only then build the buffer with WholeReport(), which relies on
 * that check. Reading goes through a full-length buffer, cut to what the caller's report can hold.
 */
#include "device/led_matrix.h"

#include "device/device_match.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace device {

bool IsLedMatrix(HidDevice& device) { return kLedMatrix.Match(device); }

std::string ReportIdList(const std::vector<std::uint8_t>& ids)
{
    std::string listed;
    for (std::uint8_t id : ids) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", id);
        // IDs 0x01 and 0x0a give "01,0a"; hex needs room for two digits and the terminating zero.
        listed += (listed.empty() ? "" : ",") + std::string(hex);
    }
    return listed;
}

std::string WhyNoRows(HidDevice& device)
{
    const std::vector<std::uint8_t>& ids = device.Declared().OutputReportIds;
    if (ids.empty() || device.Caps().OutputReportByteLength < 2)
        return "declares no output report";
    if (ids.size() == 1)
        return {};
    return "declares several output reports (" + ReportIdList(ids) + ") and none is known to take the rows";
}

namespace {

// Windows takes whole reports only, and hidraw hands the device what it is
// given: the declared length either way.
std::vector<std::uint8_t> WholeReport(HidDevice& device, const LedReport& report)
{
    std::vector<std::uint8_t> whole(device.Caps().OutputReportByteLength, 0);
    // With a declared length of 33 the last 31 bytes of report are dropped; with 65 all 64 are
    // copied and the last byte stays zero.
    std::copy_n(report.begin(), std::min(whole.size(), report.size()), whole.begin());
    // Needs WhyNoRows() to have come back empty: then there is exactly one ID for front() and at
    // least two bytes in whole.
    whole[led_report::kReportIdByte] = device.Declared().OutputReportIds.front();
    return whole;
}

constexpr IoResult kNoRows = IoResult{EINVAL, "write: the collection has no one output report for the rows", 0};

} // namespace

IoResult WriteLedReport(HidDevice& device, const LedReport& report)
{
    if (!WhyNoRows(device).empty())
        return kNoRows;
    return device.WriteReport(WholeReport(device, report));
}

IoResult StartLedReport(HidDevice& device, const LedReport& report)
{
    if (!WhyNoRows(device).empty())
        return kNoRows;
    return device.StartWriteReport(WholeReport(device, report));
}

bool SendsReports(HidDevice& device) { return device.Caps().InputReportByteLength > 0; }

IoResult ReadLedReport(HidDevice& device, LedReport& report, std::chrono::milliseconds wait)
{
    if (!SendsReports(device))
        return IoResult::Failure(EINVAL, "read: the collection declares no input report");
    std::vector<std::uint8_t> whole(device.Caps().InputReportByteLength);
    const IoResult read = device.ReadReport(whole, wait);
    if (!read.Ok())
        return read;
    // A 65-byte input report is stored as 64 bytes, a 9-byte one as 9, leaving the rest of report
    // untouched.
    const std::size_t kept = std::min(read.Bytes, report.size());
    std::copy_n(whole.begin(), kept, report.begin());
    return IoResult::Success(kept);
}

} // namespace device
