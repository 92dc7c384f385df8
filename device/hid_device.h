#pragma once

#include "device/hid_backend.h"
#include "device/capabilities.h"

#include <chrono>
#include <memory>
#include <optional>

namespace device {

// How long a read waits for the device to send an input report. A matrix
// reports on its interrupt pipe at its own pace, typically within a few
// polling intervals (1 to 32 ms); one second covers a slow device many times
// over, yet keeps the window responsive when a device never reports.
inline constexpr std::chrono::milliseconds kInputReportWait{1000};

// One entry of the device list: one top-level collection of an attached
// device. The connection is opened on the first transfer and kept until
// Close(), which the device list calls after every pass.
//
// A failed open or transfer whose device is no longer there fails with
// ENODEV ("gone"), whatever error the system gave; so does one the system
// itself calls gone (ENODEV, ENOENT, ENXIO). Any other failure of a device
// still there keeps its error. A refusal before the device is reached
// (EINVAL) is never gone.
class HidDevice {
public:
    HidDevice(HidBackend& backend, HidCollectionInfo info);
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    std::uint16_t VendorId() const { return info_.VendorId; }
    std::uint16_t ProductId() const { return info_.ProductId; }
    const HidCollectionInfo& Info() const { return info_; }

    // Obtained from the backend on first use and kept for the entry's life.
    const Capabilities& Caps();
    // What the collection declares: the caps and its report IDs of each type.
    const TopLevelCollection& Declared();

    // Writes `report` as one output report. Refused without reaching the
    // device, as the class driver refuses it, when it is shorter than two
    // bytes or byte 0 is not an output report ID of this collection.
    IoResult WriteReport(std::span<const std::uint8_t> report);

    // The same write in two halves (HidConnection::StartWrite and
    // FinishWrite), with the same refusals and the same judgement of a
    // failure: StartWriteReport hands the report over without waiting for
    // the device; FinishWriteReport gives the oldest unfinished write's
    // result, waiting until `deadline` at most, or nothing while it is still
    // in flight or none is unfinished.
    IoResult StartWriteReport(std::span<const std::uint8_t> report);
    std::optional<IoResult> FinishWriteReport(std::chrono::steady_clock::time_point deadline);
    // The writes started and not yet finished; 0 when the device is closed.
    std::size_t UnfinishedWrites() const { return connection_ ? connection_->UnfinishedWrites() : 0; }

    // Reads the next input report into `buffer`, waiting at most `wait`.
    IoResult ReadReport(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait = kInputReportWait);

    // Opens the device now, where a transfer would open it on first use;
    // an open device stays as it is.
    IoResult Open();
    void Close();
    bool IsOpen() const { return connection_ != nullptr; }

private:
    IoResult EnsureOpen();
    IoResult RefusedReport(std::span<const std::uint8_t> report);
    IoResult Judged(IoResult failed);

    HidBackend& backend_;
    HidCollectionInfo info_;
    std::optional<TopLevelCollection> declared_;
    std::unique_ptr<HidConnection> connection_;
};

} // namespace device
