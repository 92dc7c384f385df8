#include "led_matrix.h"

#include "device_match.h"

#include <algorithm>
#include <vector>

namespace hid {

bool IsLedMatrix(THidDevice& device) { return kLedMatrix.Match(device); }

IoResult WriteLedReport(THidDevice& device, const TLedReport& report)
{
    const std::size_t length = std::min<std::size_t>(device.Caps().OutputReportByteLength, report.size());
    return device.WriteReport({report.data(), length});
}

IoResult ReadLedReport(THidDevice& device, TLedReport& report, std::chrono::milliseconds wait)
{
    std::vector<std::uint8_t> whole(device.Caps().InputReportByteLength);
    const IoResult read = device.ReadReport(whole, wait);
    if (!read.ok())
        return read;
    const std::size_t kept = std::min(read.Bytes, report.size());
    std::copy_n(whole.begin(), kept, report.begin());
    return IoResult::Success(kept);
}

} // namespace hid
