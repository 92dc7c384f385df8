#include "device/windows/hid_handle_connection.h"

#include "device/windows/windows_error.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace device::windows_hid {

// One overlapped transfer: its OVERLAPPED, the event that OVERLAPPED names
// and the bytes it moves. From the start until the event is set, the system
// may write into all three, so a record is freed only once its transfer has
// been seen to end (else it is let go of: LetGo).
class OverlappedTransfer {
public:
    // A record over `bytes`; null, with the system's reason in
    // GetLastError, when no event can be made.
    static std::unique_ptr<OverlappedTransfer> Make(std::vector<std::uint8_t> bytes, std::string_view what)
    {
        UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!event.valid())
            return nullptr;
        return std::unique_ptr<OverlappedTransfer>(new OverlappedTransfer(std::move(event), std::move(bytes), what));
    }
    OverlappedTransfer(const OverlappedTransfer&) = delete;
    OverlappedTransfer& operator=(const OverlappedTransfer&) = delete;

    void StartWrite(HANDLE handle)
    {
        Issued(::WriteFile(handle, bytes_.data(), static_cast<DWORD>(bytes_.size()), nullptr, &overlapped_));
    }
    void StartRead(HANDLE handle)
    {
        Issued(::ReadFile(handle, bytes_.data(), static_cast<DWORD>(bytes_.size()), nullptr, &overlapped_));
    }
    // Ends the record without issuing anything: nothing is sent.
    void Refuse(IoResult outcome) { outcome_ = outcome; }

    // Whether the transfer has ended, waiting at most `waitMs` for it. Once
    // it has, Outcome() is its result.
    bool Ended(HANDLE handle, DWORD waitMs)
    {
        if (outcome_)
            return true;
        if (::WaitForSingleObject(event_.get(), waitMs) != WAIT_OBJECT_0)
            return false;
        DWORD moved = 0;
        // The event is set: this returns at once. A transfer that completed
        // just before its cancellation counts.
        outcome_ = ::GetOverlappedResult(handle, &overlapped_, &moved, FALSE)
                       ? IoResult::Success(moved)
                       : FailureFromWindowsError(::GetLastError(), what_);
        return true;
    }
    const IoResult& Outcome() const { return *outcome_; }
    // Asks the system to cancel the transfer; it ends when the system says so.
    void Cancel(HANDLE handle)
    {
        if (!outcome_)
            ::CancelIoEx(handle, &overlapped_);
    }
    std::span<const std::uint8_t> Bytes() const { return bytes_; }

    // A write after one that failed: it finishes with ECANCELED, whatever
    // the system says of it.
    bool Cancelled = false;

private:
    OverlappedTransfer(UniqueHandle event, std::vector<std::uint8_t> bytes, std::string_view what)
        : event_(std::move(event)), bytes_(std::move(bytes)), what_(what)
    {
        overlapped_.hEvent = event_.get();
    }

    void Issued(BOOL started)
    {
        if (!started) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_IO_PENDING)
                outcome_ = FailureFromWindowsError(error, what_);
        }
    }

    OVERLAPPED overlapped_{};
    UniqueHandle event_;
    std::vector<std::uint8_t> bytes_;
    std::string_view what_;
    std::optional<IoResult> outcome_;
};

namespace {

DWORD Milliseconds(std::chrono::milliseconds wait)
{
    return static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, INFINITE - 1));
}

DWORD MillisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    return Milliseconds(std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
}

// A transfer whose end was not seen: its record stays allocated for good
// (event, bytes and all), since the system may still write into it.
void LetGo(std::unique_ptr<OverlappedTransfer> transfer) { static_cast<void>(transfer.release()); }

// Waits at most `wait` for a started transfer to end; past that, cancels it
// and waits at most kCancelWait for the cancellation. Cancelled, or never
// seen to end, it failed with ETIMEDOUT.
IoResult WaitOrCancel(HANDLE handle, std::unique_ptr<OverlappedTransfer>& transfer, std::chrono::milliseconds wait,
                      std::string_view what)
{
    if (transfer->Ended(handle, Milliseconds(wait)))
        return transfer->Outcome();
    transfer->Cancel(handle);
    if (transfer->Ended(handle, Milliseconds(kCancelWait)))
        return transfer->Outcome();
    LetGo(std::move(transfer));
    return IoResult::Failure(ETIMEDOUT, what);
}

} // namespace

HidHandleConnection::HidHandleConnection(UniqueHandle handle) : handle_(std::move(handle)) {}

HidHandleConnection::~HidHandleConnection()
{
    if (writes_.empty())
        return;
    ::CancelIoEx(handle_.get(), nullptr); // every transfer of this handle
    const auto deadline = std::chrono::steady_clock::now() + kCancelWait;
    for (std::unique_ptr<OverlappedTransfer>& write : writes_)
        if (!write->Ended(handle_.get(), MillisecondsUntil(deadline)))
            LetGo(std::move(write));
}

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
    return {OverHandle(std::move(handle)), IoResult::Success()};
}

std::unique_ptr<HidHandleConnection> HidHandleConnection::OverHandle(UniqueHandle handle)
{
    return std::unique_ptr<HidHandleConnection>(new HidHandleConnection(std::move(handle)));
}

IoResult HidHandleConnection::Write(std::span<const std::uint8_t> report)
{
    std::unique_ptr<OverlappedTransfer> transfer = OverlappedTransfer::Make({report.begin(), report.end()}, "write");
    if (!transfer)
        return FailureFromWindowsError(::GetLastError(), "write");
    transfer->StartWrite(handle_.get());
    return WaitOrCancel(handle_.get(), transfer, kOutputReportWait, "write");
}

IoResult HidHandleConnection::StartWrite(std::span<const std::uint8_t> report)
{
    if (writes_.size() >= kMaxWritesInFlight)
        return IoResult::Failure(EBUSY, "write: the device has not taken the last reports");
    std::unique_ptr<OverlappedTransfer> transfer = OverlappedTransfer::Make({report.begin(), report.end()}, "write");
    if (!transfer)
        return FailureFromWindowsError(::GetLastError(), "write");
    // Nothing more is sent behind a write that failed.
    bool failedBefore = false;
    for (std::size_t i = 0; i < writes_.size(); ++i)
        failedBefore = failedBefore || writes_[i]->Cancelled || (Settle(i, 0) && !writes_[i]->Outcome().Ok());
    if (failedBefore) {
        transfer->Cancelled = true;
        transfer->Refuse(IoResult::Failure(ECANCELED, "write: an earlier report failed"));
    } else {
        transfer->StartWrite(handle_.get());
    }
    writes_.push_back(std::move(transfer));
    return IoResult::Success();
}

std::optional<IoResult> HidHandleConnection::FinishWrite(std::chrono::steady_clock::time_point deadline)
{
    if (writes_.empty() || !Settle(0, MillisecondsUntil(deadline)))
        return std::nullopt;
    const IoResult result = writes_.front()->Cancelled ? IoResult::Failure(ECANCELED, "write: an earlier report failed")
                                                       : writes_.front()->Outcome();
    writes_.pop_front();
    return result;
}

bool HidHandleConnection::Settle(std::size_t index, DWORD waitMs)
{
    OverlappedTransfer& write = *writes_[index];
    if (!write.Ended(handle_.get(), waitMs))
        return false;
    if (!write.Cancelled && !write.Outcome().Ok())
        CancelAfter(index);
    return true;
}

void HidHandleConnection::CancelAfter(std::size_t index)
{
    for (std::size_t later = index + 1; later < writes_.size(); ++later) {
        if (!writes_[later]->Cancelled) {
            writes_[later]->Cancelled = true;
            writes_[later]->Cancel(handle_.get());
        }
    }
}

IoResult HidHandleConnection::Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait)
{
    std::unique_ptr<OverlappedTransfer> transfer =
        OverlappedTransfer::Make(std::vector<std::uint8_t>(buffer.size()), "read");
    if (!transfer)
        return FailureFromWindowsError(::GetLastError(), "read");
    transfer->StartRead(handle_.get());
    const IoResult result = WaitOrCancel(handle_.get(), transfer, wait, "read");
    if (!result.Ok())
        return result;
    if (result.Bytes > buffer.size())
        return IoResult::Failure(EIO, "read: more bytes claimed than asked for");
    std::copy_n(transfer->Bytes().begin(), result.Bytes, buffer.begin());
    return result;
}

} // namespace device::windows_hid
