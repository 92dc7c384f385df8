#include "device/matrix_link.h"

#include "device/led_matrix.h"

#include <cerrno>

namespace device {

namespace {

// How often the results still in flight after a send are asked for. A
// stalled matrix's ends within the system's own bound (usbhid's 5 s).
constexpr std::chrono::milliseconds kCollectEvery{50};

} // namespace

void MatrixLink::Send(const LedReport& report)
{
    // Every matrix gets its report started before any is waited for, so one
    // that takes nothing holds up none of the others.
    devices_->ForEach([&](HidDevice& device, int) {
        if (!IsLedMatrix(device) || device.UnfinishedWrites() >= HidConnection::kMaxWritesInFlight)
            return true;
        // The report ID byte goes out as StartLedReport sets it for each matrix.
        if (const IoResult started = StartLedReport(device, report); !started.Ok())
            Failed(device, started);
        return true;
    });
    Collect(std::chrono::steady_clock::now() + kSendWait);
}

bool MatrixLink::Unfinished()
{
    for (int i = 0; i < devices_->Count(); ++i)
        if (devices_->Device(i).UnfinishedWrites() > 0)
            return true;
    return false;
}

void MatrixLink::Collect(std::chrono::steady_clock::time_point deadline)
{
    collectLater_.reset();
    // The bound is one for all: a matrix that used it up leaves the others
    // only what has come in by then.
    for (int i = 0; i < devices_->Count(); ++i) {
        HidDevice& device = devices_->Device(i);
        while (device.UnfinishedWrites() > 0) {
            const std::optional<IoResult> finished = device.FinishWriteReport(deadline);
            if (!finished)
                break;
            if (!finished->Ok() && finished->Errno != ECANCELED)
                Failed(device, *finished);
        }
        if (device.UnfinishedWrites() == 0)
            device.Close();
    }
    // A loop that cannot time calls leaves them to the next send.
    if (Unfinished())
        collectLater_ = loop_.CallAfter(kCollectEvery, [this] { Collect(std::chrono::steady_clock::now()); });
}

void MatrixLink::Failed(HidDevice& device, const IoResult& failure)
{
    if (!onFailure_)
        return;
    int matrix = 0;
    for (int i = 0; i < devices_->Count() && &devices_->Device(i) != &device; ++i)
        matrix += IsLedMatrix(devices_->Device(i)) ? 1 : 0;
    onFailure_(device, matrix, failure);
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
