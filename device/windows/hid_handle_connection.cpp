#include "device/windows/hid_handle_connection.h"

#include "device/windows/windows_error.h"

#include <cerrno>

namespace device::windows_hid {

namespace {

// One overlapped transfer and the event it signals. The buffer and this
// record must outlive the transfer, so every path out waits for it to end.
class OverlappedTransfer {
public:
    OverlappedTransfer() { overlapped_.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~OverlappedTransfer()
    {
        if (overlapped_.hEvent)
            ::CloseHandle(overlapped_.hEvent);
    }
    OverlappedTransfer(const OverlappedTransfer&) = delete;
    OverlappedTransfer& operator=(const OverlappedTransfer&) = delete;

    bool Ready() const { return overlapped_.hEvent != nullptr; }
    OVERLAPPED* get() { return &overlapped_; }

    // Waits at most `wait` for the transfer that `started` reports on. On
    // time-out it cancels the transfer and waits for the cancellation to
    // complete before returning.
    IoResult Finish(HANDLE handle, BOOL started, std::chrono::milliseconds wait, std::string_view what)
    {
        if (!started) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_IO_PENDING)
                return FailureFromWindowsError(error, what);
        }
        const DWORD waitMs = static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
        if (::WaitForSingleObject(overlapped_.hEvent, waitMs) != WAIT_OBJECT_0)
            ::CancelIoEx(handle, &overlapped_);
        DWORD moved = 0;
        // With the transfer done or cancelled, this returns at once; a
        // transfer that completed just before the cancellation counts.
        if (!::GetOverlappedResult(handle, &overlapped_, &moved, TRUE))
            return FailureFromWindowsError(::GetLastError(), what);
        return IoResult::Success(moved);
    }

private:
    OVERLAPPED overlapped_{};
};

} // namespace

OpenResult HidHandleConnection::Open(const HidServices& services, const std::wstring& path, std::uint16_t vendorId,
                                     std::uint16_t productId)
{
    UniqueHandle handle(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    if (!handle.valid())
        return {nullptr, FailureFromWindowsError(::GetLastError(), "open")};
    // The path may have gone to another device since the scan.
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof(attributes);
    if (!services.HidD_GetAttributes(handle.get(), &attributes))
        return {nullptr, FailureFromWindowsError(::GetLastError(), "open: attributes")};
    if (attributes.VendorID != vendorId || attributes.ProductID != productId)
        return {nullptr, IoResult::Failure(ENODEV, "open: another device answers at this path")};
    return {std::unique_ptr<HidConnection>(new HidHandleConnection(std::move(handle))), IoResult::Success()};
}

IoResult HidHandleConnection::Write(std::span<const std::uint8_t> report)
{
    OverlappedTransfer transfer;
    if (!transfer.Ready())
        return FailureFromWindowsError(::GetLastError(), "write");
    const BOOL started =
        ::WriteFile(handle_.get(), report.data(), static_cast<DWORD>(report.size()), nullptr, transfer.get());
    return transfer.Finish(handle_.get(), started, kOutputReportWait, "write");
}

IoResult HidHandleConnection::Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait)
{
    OverlappedTransfer transfer;
    if (!transfer.Ready())
        return FailureFromWindowsError(::GetLastError(), "read");
    const BOOL started =
        ::ReadFile(handle_.get(), buffer.data(), static_cast<DWORD>(buffer.size()), nullptr, transfer.get());
    IoResult result = transfer.Finish(handle_.get(), started, wait, "read");
    if (result.Ok() && result.Bytes > buffer.size())
        return IoResult::Failure(EIO, "read: more bytes claimed than asked for");
    return result;
}

} // namespace device::windows_hid
