#pragma once

#include "device/device_match.h"
#include "loops/event_loop.h"
#include "device/io_result.h"
#include "device/report_descriptor.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace device {

// One top-level collection as the platform lists it. Each becomes one entry
// of the device list.
struct HidCollectionInfo {
    std::string Key;  // the same for as long as the device stays attached
    std::string Node; // what Open() opens
    std::uint16_t VendorId = 0;
    std::uint16_t ProductId = 0;
    // Why the collection declares nothing usable, when the platform knows
    // ("report descriptor malformed at byte 6: truncated item"); else empty.
    std::string Unusable;
};

// An open device. Closing is destruction.
class HidConnection {
public:
    virtual ~HidConnection() = default;

    // Sends `report` (report ID first) as one output report, waiting for
    // the device to take it (or for the system's own bound).
    virtual IoResult Write(std::span<const std::uint8_t> report) = 0;

    // A write in two halves, so that one device that stops taking reports
    // never holds up the others. StartWrite hands `report` over and returns
    // without waiting for the device; the reports handed over go out in
    // order, and one beyond kMaxWritesInFlight unfinished ones fails with
    // EBUSY and sends nothing. FinishWrite waits until `deadline` at most for
    // the oldest unfinished write and gives its result, or nothing while it
    // is still in flight (ask again later). Once a write fails, those handed
    // over after it are not sent: each finishes with ECANCELED. Destroying a
    // connection with writes in flight waits for none of them.
    //
    // This default serves a connection that cannot overlap its writes: each
    // whole write happens in StartWrite.
    static constexpr std::size_t kMaxWritesInFlight = 4;
    virtual IoResult StartWrite(std::span<const std::uint8_t> report)
    {
        if (finished_.size() >= kMaxWritesInFlight)
            return IoResult::Failure(EBUSY, "write: the device has not taken the last reports");
        const bool failedBefore =
            std::any_of(finished_.begin(), finished_.end(), [](const IoResult& r) { return !r.Ok(); });
        finished_.push_back(failedBefore ? IoResult::Failure(ECANCELED, "write: an earlier report failed")
                                         : Write(report));
        return IoResult::Success();
    }
    virtual std::optional<IoResult> FinishWrite(std::chrono::steady_clock::time_point /*deadline*/)
    {
        if (finished_.empty())
            return std::nullopt;
        const IoResult oldest = finished_.front();
        finished_.pop_front();
        return oldest;
    }
    // The writes started and not yet given back by FinishWrite.
    virtual std::size_t UnfinishedWrites() const { return finished_.size(); }

    // Waits at most `wait` for the next input report the device sends and
    // stores it report ID first (0 for a device without IDs), at most
    // buffer.size() bytes. Bytes is the count stored; a failure stores nothing.
    virtual IoResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait) = 0;

private:
    std::deque<IoResult> finished_;
};

struct OpenResult {
    std::unique_ptr<HidConnection> Connection; // null on failure
    IoResult Status;
};

// The platform seam: everything the device list needs of an operating system.
// All calls are synchronous and made on the event loop's one thread.
class HidBackend {
public:
    virtual ~HidBackend() = default;

    // The collections present now, in the order the system lists them.
    virtual std::vector<HidCollectionInfo> Scan() = 0;

    // What the collection declares: usage, report lengths and IDs. All zero
    // when it cannot be obtained. The device entry asks once and keeps it.
    virtual TopLevelCollection Capabilities(const HidCollectionInfo& info) = 0;

    // Opens the collection's device for reading and writing, once it has
    // shown that it is still the device the scan listed.
    virtual OpenResult Open(const HidCollectionInfo& info) = 0;

    // Whether the collection's device is still attached now. Asked after an
    // open or a transfer failed: an unplug shows as whatever error the bus
    // gives (EPROTO or EIO from USB, a time-out), so "gone" is decided by
    // this, not by the error (HidDevice).
    virtual bool Present(const HidCollectionInfo& info) = 0;

    // `onChange` runs from the event loop whenever devices were added or
    // removed. Watching for changes begins here, not at construction.
    virtual void SetChangeHandler(std::function<void()> onChange) = 0;
};

// What a program asks of its backend beyond the list as it is now, so that
// a command pays only for what it was asked to do.
struct HidBackendOptions {
    // Follow devices arriving and leaving (a udev monitor, device notices).
    bool WatchChanges = true;
    // Learn what a collection declares only where its vendor and product can
    // match this; every collection's when empty. One left unread is listed
    // once, declaring nothing, so it is seen but never matches.
    std::optional<DeviceMatch> DescribeOnly;
};

// The backend of the platform the program was built for. It watches for
// device changes through `loop`, which must outlive it. Constructing it
// loads, opens and reads nothing: that waits for the first scan or watch.
std::unique_ptr<HidBackend> CreatePlatformHidBackend(loops::EventLoop& loop, const HidBackendOptions& options = {});

} // namespace device
