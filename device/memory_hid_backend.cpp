/*
 * Plays HID devices from a list in memory. Test calls set flags and queues on a device's entry,
 * and connections consult them at each write or read, so a change also reaches connections opened
 * before it. Writes that get through land in one log shared by the devices. Changes to the list
 * are announced through the event loop, not within the call that makes them.
 */
#include "device/memory_hid_backend.h"

#include <algorithm>
#include <cerrno>

namespace device {

// Holds the device's key and looks the entry up at each use, since plugging or unplugging can move
// or remove entries while a connection is open. The backend is held by reference and must outlive
// the connection.
class MemoryHidBackend::Connection : public HidConnection {
public:
    Connection(MemoryHidBackend& backend, std::string device) : backend_(backend), device_(std::move(device))
    {
        ++backend_.openConnections_;
    }
    ~Connection() override
    {
        // What was in flight is dropped unsent, as a stalled endpoint never takes it.
        if (Device* device = backend_.Find(device_))
            device->InFlight -= static_cast<int>(inFlight_.size());
        --backend_.openConnections_;
    }

    IoResult Write(std::span<const std::uint8_t> report) override
    {
        // The checks go in this order, so a stalled device that also has a write error reports
        // ETIMEDOUT. Only a write that passes all three is logged.
        Device* device = backend_.Find(device_);
        if (!device)
            return IoResult::Failure(ENODEV, "write");
        if (device->Stalled)
            return IoResult::Failure(ETIMEDOUT, "write: the device took no report in time");
        if (device->WriteError)
            return IoResult::Failure(device->WriteError, "write");
        backend_.writes_.push_back({device_, {report.begin(), report.end()}});
        return IoResult::Success(report.size());
    }

    // Writes queue behind a stalled device and behind one another; the rest
    // is done at once, as the default does it.
    IoResult StartWrite(std::span<const std::uint8_t> report) override
    {
        // Results not yet collected count towards the limit too, so a caller that never calls
        // FinishWrite is refused in the end even by a device that takes everything.
        if (UnfinishedWrites() >= kMaxWritesInFlight)
            return IoResult::Failure(EBUSY, "write: the device has not taken the last reports");
        Device* device = backend_.Find(device_);
        // After Release the older reports stay queued until FinishWrite, so a new one must line up
        // behind them to keep the order.
        if (device && (device->Stalled || !inFlight_.empty())) {
            // Copied, because the caller's bytes need not last until the device takes them.
            inFlight_.emplace_back(report.begin(), report.end());
            ++device->InFlight;
            return IoResult::Success();
        }
        finished_.push_back(Written(report));
        return IoResult::Success();
    }

    std::optional<IoResult> FinishWrite(std::chrono::steady_clock::time_point) override
    {
        Device* device = backend_.Find(device_);
        // The deadline is ignored: nothing here waits. Once the device is released or unplugged,
        // the whole queue is settled in one go, though one result is returned per call. With two
        // reports queued and a write error of EPROTO, the first call stores EPROTO and ECANCELED
        // and returns EPROTO; the second returns ECANCELED.
        while (!inFlight_.empty() && (!device || !device->Stalled)) {
            finished_.push_back(Written(inFlight_.front()));
            inFlight_.pop_front();
            if (device)
                --device->InFlight;
        }
        if (finished_.empty())
            return std::nullopt;
        const IoResult oldest = finished_.front();
        finished_.pop_front();
        return oldest;
    }

    std::size_t UnfinishedWrites() const override { return inFlight_.size() + finished_.size(); }

    IoResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait) override
    {
        // Noted before the lookup, so a read on an unplugged device still shows what it asked for.
        backend_.lastReadWait_ = wait;
        backend_.lastReadLength_ = buffer.size();
        Device* device = backend_.Find(device_);
        if (!device)
            return IoResult::Failure(ENODEV, "read");
        ++device->Reads;
        if (device->InputReports.empty())
            return IoResult::Failure(ETIMEDOUT, "read: no input report in time");
        std::vector<std::uint8_t> report = std::move(device->InputReports.front());
        device->InputReports.pop_front();
        if (report.empty())
            return IoResult::Failure(EIO, "read: empty report");
        // A report longer than the buffer is cut and its rest lost: 9 bytes read into 8 give 8,
        // and the next read starts with the next report.
        const std::size_t count = std::min(report.size(), buffer.size());
        std::copy_n(report.begin(), count, buffer.begin());
        return IoResult::Success(count);
    }

private:
    // One write as the device takes it; none behind an unfinished failure is sent.
    IoResult Written(std::span<const std::uint8_t> report)
    {
        // A failure blocks later writes only while its result, or that of a write cancelled behind
        // it, is uncollected; after that they go out again.
        if (std::any_of(finished_.begin(), finished_.end(), [](const IoResult& r) { return !r.Ok(); }))
            return IoResult::Failure(ECANCELED, "write: an earlier report failed");
        return Write(report);
    }

    MemoryHidBackend& backend_;
    std::string device_;
    std::deque<std::vector<std::uint8_t>> inFlight_; // not yet taken by the stalled device
    std::deque<IoResult> finished_;
};

TopLevelCollection MemoryHidBackend::Collection(std::uint16_t usage, std::uint16_t inputLength,
                                                std::uint16_t outputLength, std::uint8_t reportId)
{
    TopLevelCollection c;
    c.Caps.UsagePage = 0xFF00;
    c.Caps.Usage = usage;
    c.Caps.InputReportByteLength = inputLength;
    c.Caps.OutputReportByteLength = outputLength;
    // A length of 0 leaves the ID list empty, while a report without an ID is listed under ID 0.
    if (inputLength)
        c.InputReportIds = {reportId};
    if (outputLength)
        c.OutputReportIds = {reportId};
    return c;
}

std::string MemoryHidBackend::Plug(std::uint16_t vendorId, std::uint16_t productId, TopLevelCollection declared)
{
    Device device;
    // Numbers are not reused, so the key of an unplugged device never matches a later one.
    device.Info.Key = "memory" + std::to_string(nextNumber_++);
    device.Info.Node = device.Info.Key;
    device.Info.VendorId = vendorId;
    device.Info.ProductId = productId;
    device.Declared = std::move(declared);
    devices_.push_back(std::move(device));
    NotifyChange();
    return devices_.back().Info.Key;
}

void MemoryHidBackend::Unplug(const std::string& device)
{
    std::erase_if(devices_, [&](const Device& d) { return d.Info.Key == device; });
    NotifyChange();
}

void MemoryHidBackend::Vanish(const std::string& device)
{
    // The entry stays in the list, so open connections still find it and its set errors; `device`
    // must still be plugged in.
    Find(device)->Present = false;
    NotifyChange();
}

bool MemoryHidBackend::Present(const HidCollectionInfo& info)
{
    ++presenceQueries_;
    const Device* device = Find(info.Key);
    return device && device->Present;
}

void MemoryHidBackend::RefuseOpen(const std::string& device, int error) { Find(device)->OpenError = error; }

void MemoryHidBackend::RefuseWrite(const std::string& device, int error) { Find(device)->WriteError = error; }

void MemoryHidBackend::Stall(const std::string& device) { Find(device)->Stalled = true; }

void MemoryHidBackend::Release(const std::string& device) { Find(device)->Stalled = false; }

int MemoryHidBackend::WritesInFlight(const std::string& device) const
{
    const Device* d = Find(device);
    return d ? d->InFlight : 0;
}

void MemoryHidBackend::QueueInputReport(const std::string& device, std::vector<std::uint8_t> report)
{
    Find(device)->InputReports.push_back(std::move(report));
}

std::vector<std::vector<std::uint8_t>> MemoryHidBackend::WritesTo(const std::string& device) const
{
    std::vector<std::vector<std::uint8_t>> sent;
    for (const Sent& s : writes_)
        if (s.Device == device)
            sent.push_back(s.Bytes);
    return sent;
}

int MemoryHidBackend::CapabilityQueries(const std::string& device) const
{
    const Device* d = Find(device);
    return d ? d->CapabilityQueries : 0;
}

int MemoryHidBackend::Opens(const std::string& device) const
{
    const Device* d = Find(device);
    return d ? d->Opens : 0;
}

int MemoryHidBackend::Reads(const std::string& device) const
{
    const Device* d = Find(device);
    return d ? d->Reads : 0;
}

std::vector<HidCollectionInfo> MemoryHidBackend::Scan()
{
    std::vector<HidCollectionInfo> present;
    for (const Device& device : devices_)
        if (device.Present)
            present.push_back(device.Info);
    return present;
}

TopLevelCollection MemoryHidBackend::Capabilities(const HidCollectionInfo& info)
{
    Device* device = Find(info.Key);
    if (!device)
        return {};
    ++device->CapabilityQueries;
    return device->Declared;
}

OpenResult MemoryHidBackend::Open(const HidCollectionInfo& info)
{
    Device* device = Find(info.Key);
    if (!device)
        return {nullptr, IoResult::Failure(ENOENT, "open")};
    // Refused opens are counted too.
    ++device->Opens;
    if (device->OpenError)
        return {nullptr, IoResult::Failure(device->OpenError, "open")};
    return {std::make_unique<Connection>(*this, info.Key), IoResult::Success()};
}

MemoryHidBackend::Device* MemoryHidBackend::Find(const std::string& device)
{
    // The pointer holds only until the next Plug or Unplug.
    auto it = std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) { return d.Info.Key == device; });
    return it == devices_.end() ? nullptr : &*it;
}

const MemoryHidBackend::Device* MemoryHidBackend::Find(const std::string& device) const
{
    return const_cast<MemoryHidBackend*>(this)->Find(device);
}

void MemoryHidBackend::NotifyChange()
{
    // The call may run after the backend is gone, so the weak pointer is checked before any member
    // is touched. The handler is looked up then, not now.
    loop_.Post([this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.expired() && onChange_)
            onChange_();
    });
}

} // namespace device
