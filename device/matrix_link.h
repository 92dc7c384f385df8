#pragma once

#include "device/device_list.h"
#include "device/led_report.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace device {

// How long a send waits, all the matrices together, for them to take the
// report: a frame's time at 20 frames a second. A matrix that has not taken
// it by then is not waited for; its result is collected from the loop.
inline constexpr std::chrono::milliseconds kSendWait{50};

// The LED matrices among the attached HID collections: the report goes to
// each of them, and the first of them is read. The list starts from a call
// posted to `loop` (see DeviceList).
class MatrixLink {
public:
    MatrixLink(std::unique_ptr<HidBackend> backend, loops::EventLoop& loop)
        : loop_(loop), devices_(std::make_unique<DeviceList>(std::move(backend), loop))
    {
    }

    // Sends `report` to every matrix: opens each, starts it on each in list
    // order, then waits at most kSendWait for all of them together, for none
    // that was still taking an earlier report. A refused write is not
    // retried, and the matrices after it still get theirs. A matrix that
    // still holds HidConnection::kMaxWritesInFlight unfinished reports is
    // skipped: it gets nothing in this pass. The matrices stay open for as
    // long as a write to any of them is in flight, and are closed after.
    void Send(const LedReport& report);

    // Runs, on the loop's thread, for every write to a matrix that failed,
    // whenever the failure comes: within Send, or later from the loop for a
    // matrix that did not take its report in time. `matrix` counts the
    // matrices in list order from 0. Not for writes cancelled behind a
    // failure. The handler must not rescan the list.
    using WriteFailureHandler = std::function<void(HidDevice& device, int matrix, const IoResult& failure)>;
    void SetWriteFailureHandler(WriteFailureHandler onFailure) { onFailure_ = std::move(onFailure); }

    // Whether a write to some matrix is still in flight.
    bool Unfinished();

    // Reads the first matrix in the list, whatever comes of it: into
    // `report`, zeros past what came. Returns the count of bytes read, 0
    // when there is no matrix or the read failed.
    std::size_t ReadFirst(LedReport& report);

    DeviceList& Devices() { return *devices_; }
    const DeviceList& Devices() const { return *devices_; }

private:
    // Takes every result that is in by `deadline` from the matrices of
    // `waitFor`, and what is in now from the others, and hands on the
    // failures. Once no write is in flight on any matrix, closes them all;
    // until then it is called again from the loop.
    void Collect(std::chrono::steady_clock::time_point deadline, const std::vector<const HidDevice*>& waitFor);
    void Failed(HidDevice& device, const IoResult& failure);

    loops::EventLoop& loop_;
    std::unique_ptr<DeviceList> devices_;
    WriteFailureHandler onFailure_;
    // Declared after the list: a pending collection never outlives it.
    std::unique_ptr<loops::EventLoop::Timer> collectLater_;
};

} // namespace device
