#pragma once

#include "device/hid_backend.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace device {

// A backend whose devices live in memory, for tests: plug and unplug them,
// make them refuse opens or writes, feed them input reports, and look at
// every byte they were sent. Plugging and unplugging notify the device list
// from the event loop, as a real device change does.
class MemoryHidBackend : public HidBackend {
public:
    explicit MemoryHidBackend(loops::EventLoop& loop) : loop_(loop) {}

    struct Sent {
        std::string Device;
        std::vector<std::uint8_t> Bytes;
        friend bool operator==(const Sent&, const Sent&) = default;
    };

    // A collection with usage page 0xFF00, `usage`, and one report of each
    // given length (0 = none), without report IDs unless `reportId` is set.
    static TopLevelCollection Collection(std::uint16_t usage, std::uint16_t inputLength, std::uint16_t outputLength,
                                         std::uint8_t reportId = 0);

    // Returns the device's name, used by every other call.
    std::string Plug(std::uint16_t vendorId, std::uint16_t productId, TopLevelCollection declared);
    void Unplug(const std::string& device);
    // The device leaves as a USB device does mid-transfer: it is listed no
    // more and no longer present, yet the transfers and opens it was set
    // to fail still fail with their own error (EPROTO, EIO), not with ENODEV.
    void Vanish(const std::string& device);
    // The next opens fail with `error` (0 to open again).
    void RefuseOpen(const std::string& device, int error);
    // The next writes fail with `error` (0 to accept again).
    void RefuseWrite(const std::string& device, int error);
    // A stalled device takes no report: every write started on it stays in
    // flight, in order, until Release(), which lets them go out (or fail
    // with the write error RefuseWrite set). A whole Write() on it is not
    // asked for in these tests and fails with ETIMEDOUT, as usbhid's bound ends it.
    void Stall(const std::string& device);
    void Release(const std::string& device);
    // The writes started and not yet taken by the device, on every connection.
    int WritesInFlight(const std::string& device) const;
    // The next read delivers `report` (report ID first); without one a read times out.
    void QueueInputReport(const std::string& device, std::vector<std::uint8_t> report);

    // What was sent, in order. The counts below are of devices still plugged in (0 otherwise).
    const std::vector<Sent>& Writes() const { return writes_; }
    std::vector<std::vector<std::uint8_t>> WritesTo(const std::string& device) const;
    void ClearWrites() { writes_.clear(); }
    int CapabilityQueries(const std::string& device) const;
    int Opens(const std::string& device) const;
    int Reads(const std::string& device) const;
    int OpenConnections() const { return openConnections_; }
    std::optional<std::chrono::milliseconds> LastReadWait() const { return lastReadWait_; }
    std::size_t LastReadLength() const { return lastReadLength_; } // the buffer the last read offered

    std::vector<HidCollectionInfo> Scan() override;
    TopLevelCollection Capabilities(const HidCollectionInfo& info) override;
    OpenResult Open(const HidCollectionInfo& info) override;
    bool Present(const HidCollectionInfo& info) override;
    void SetChangeHandler(std::function<void()> onChange) override { onChange_ = std::move(onChange); }
    int PresenceQueries() const { return presenceQueries_; }

private:
    class Connection;

    struct Device {
        HidCollectionInfo Info;
        TopLevelCollection Declared;
        int OpenError = 0;
        int WriteError = 0;
        std::deque<std::vector<std::uint8_t>> InputReports;
        int CapabilityQueries = 0;
        int Opens = 0;
        int Reads = 0;
        bool Present = true;
        bool Stalled = false;
        int InFlight = 0;
    };

    Device* Find(const std::string& device);
    const Device* Find(const std::string& device) const;
    void NotifyChange();

    loops::EventLoop& loop_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::function<void()> onChange_;
    std::vector<Device> devices_; // in plug order, as a system lists them
    std::vector<Sent> writes_;
    int nextNumber_ = 0;
    int openConnections_ = 0;
    int presenceQueries_ = 0;
    std::optional<std::chrono::milliseconds> lastReadWait_;
    std::size_t lastReadLength_ = 0;
};

} // namespace device
