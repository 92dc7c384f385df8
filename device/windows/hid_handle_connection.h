#pragma once

#include "device/hid_backend.h"
#include "device/windows/hid_services.h"
#include "device/windows/unique_handle.h"

#include <chrono>
#include <deque>
#include <memory>

namespace device::windows_hid {

// How long a write may take: the bound the Linux kernel puts on a USB HID
// output report, so that both platforms give up on a stuck device alike.
inline constexpr std::chrono::milliseconds kOutputReportWait{5000};

// How long a cancelled transfer may take to end. A driver completes a
// cancelled request at once; one that has not ended by then is let go of
// (its record is never freed, since the system may still write into it).
inline constexpr std::chrono::milliseconds kCancelWait{500};

class OverlappedTransfer; // hid_handle_connection.cpp

// An open HID collection, for overlapped reads and writes that each wait
// a bounded time. Report IDs are always in byte 0 on Windows.
//
// StartWrite issues each report as a WriteFile of its own, with its own
// OVERLAPPED, event and copy of the bytes, so that several are in flight at
// once; the system sends the requests of one handle in the order issued.
// After a failure the ones behind it are cancelled (CancelIoEx) and finish
// ECANCELED, even one the device took before the cancellation reached it.
// Destruction cancels what is still in flight and waits at most kCancelWait
// for the cancellations, never for the device.
class HidHandleConnection : public HidConnection {
public:
    // Opens `path` for reading and writing, sharing both, and checks that the
    // open handle still answers with the listed vendor and product.
    static OpenResult Open(const HidServices& services, const std::wstring& path, std::uint16_t vendorId,
                           std::uint16_t productId);
    // A connection over `handle`, which must have been opened with
    // FILE_FLAG_OVERLAPPED and whose device the caller has checked (Open
    // does both); tests give it handles of other kinds.
    static std::unique_ptr<HidHandleConnection> OverHandle(UniqueHandle handle);

    HidHandleConnection(const HidHandleConnection&) = delete;
    HidHandleConnection& operator=(const HidHandleConnection&) = delete;
    ~HidHandleConnection() override;

    IoResult Write(std::span<const std::uint8_t> report) override;
    IoResult StartWrite(std::span<const std::uint8_t> report) override;
    std::optional<IoResult> FinishWrite(std::chrono::steady_clock::time_point deadline) override;
    std::size_t UnfinishedWrites() const override { return writes_.size(); }
    IoResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait) override;

private:
    explicit HidHandleConnection(UniqueHandle handle);

    // Whether the write at `index` of writes_ has ended, waiting at most
    // `waitMs`; once it has, a failure cancels every write after it.
    bool Settle(std::size_t index, DWORD waitMs);
    void CancelAfter(std::size_t index);

    UniqueHandle handle_;
    // The writes started and not yet finished, oldest first.
    std::deque<std::unique_ptr<OverlappedTransfer>> writes_;
};

} // namespace device::windows_hid
