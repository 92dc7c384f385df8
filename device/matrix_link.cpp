#include "device/matrix_link.h"

#include "device/led_matrix.h"

namespace device {

void MatrixLink::Send(const LedReport& report)
{
    // The report ID byte goes out as WriteLedReport sets it for each matrix.
    devices_->ForEach([&](HidDevice& device, int) {
        if (IsLedMatrix(device))
            WriteLedReport(device, report);
        return true;
    });
}

std::size_t MatrixLink::ReadFirst(LedReport& report)
{
    std::size_t bytes = 0;
    report.fill(0);
    devices_->ForEach([&](HidDevice& device, int) {
        if (!IsLedMatrix(device))
            return true;
        const IoResult read = ReadLedReport(device, report);
        bytes = read.Ok() ? read.Bytes : 0;
        if (!read.Ok())
            report.fill(0);
        return false;
    });
    return bytes;
}

} // namespace device
