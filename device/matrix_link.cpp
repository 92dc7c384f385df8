#include "device/matrix_link.h"

#include "device/led_matrix.h"

#include <algorithm>
#include <cerrno>

namespace device {

namespace {

// How often the results still in flight after a send are asked for. A
// stalled matrix's ends within the system's own bound (usbhid's 5 s).
constexpr std::chrono::milliseconds kCollectEvery{50};

} // namespace

void MatrixLink::Send(const LedReport& report)
{
    // Every matrix is opened before any report is started, and none is
    // closed while a report is in flight on another: hidraw (Linux 6.1)
    // opens and closes a node under its lock over all nodes taken whole, so
    // either would wait for a stalled matrix's report to end.
    std::vector<HidDevice*> ready;
    for (int i = 0; i < devices_->Count(); ++i) {
        HidDevice& device = devices_->Device(i);
        if (!IsLedMatrix(device) || device.UnfinishedWrites() >= HidConnection::kMaxWritesInFlight)
            continue;
        if (!WhyNoRows(device).empty()) {
            Failed(device, StartLedReport(device, report)); // refused, nothing opened
            continue;
        }
        if (const IoResult opened = device.Open(); !opened.Ok()) {
            Failed(device, opened);
            continue;
        }
        ready.push_back(&device);
    }
    // Every matrix gets its report started before any is waited for, so one
    // that takes nothing holds up none of the others.
    std::vector<const HidDevice*> waitFor;
    for (HidDevice* device : ready) {
        // One still taking an earlier report is not waited for again: a
        // stalled matrix costs a send its wait once, not every time.
        if (device->UnfinishedWrites() == 0)
            waitFor.push_back(device);
        // The report ID byte goes out as StartLedReport sets it for each matrix.
        if (const IoResult started = StartLedReport(*device, report); !started.Ok())
            Failed(*device, started);
    }
    Collect(std::chrono::steady_clock::now() + kSendWait, waitFor);
}

bool MatrixLink::Unfinished()
{
    for (int i = 0; i < devices_->Count(); ++i)
        if (devices_->Device(i).UnfinishedWrites() > 0)
            return true;
    return false;
}

void MatrixLink::Collect(std::chrono::steady_clock::time_point deadline, const std::vector<const HidDevice*>& waitFor)
{
    collectLater_.reset();
    const auto now = std::chrono::steady_clock::now();
    // The bound is one for all: a matrix that used it up leaves the others
    // only what has come in by then.
    for (int i = 0; i < devices_->Count(); ++i) {
        HidDevice& device = devices_->Device(i);
        const bool waited = std::find(waitFor.begin(), waitFor.end(), &device) != waitFor.end();
        while (device.UnfinishedWrites() > 0) {
            const std::optional<IoResult> finished = device.FinishWriteReport(waited ? deadline : now);
            if (!finished)
                break;
            if (!finished->Ok() && finished->Errno != ECANCELED)
                Failed(device, *finished);
        }
    }
    // A loop that cannot time calls leaves them to the next send.
    if (Unfinished()) {
        collectLater_ = loop_.CallAfter(kCollectEvery, [this] { Collect(std::chrono::steady_clock::now(), {}); });
        return;
    }
    for (int i = 0; i < devices_->Count(); ++i)
        devices_->Device(i).Close();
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
