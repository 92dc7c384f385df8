#include "device/linux/hidraw_connection.h"

#include <linux/hidraw.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <utility>

namespace device::linux_hidraw {

namespace {

// The kernel keeps a HID device's physical path in 64 bytes; room to spare.
constexpr std::size_t kPhysBufferSize = 256;

// Runs a system call again for as long as a signal interrupts it.
template <typename Call> auto RetryOnEintr(Call call)
{
    decltype(call()) result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// How long a write cut short waits for the node to hang up. A USB host
// controller fails a transfer to a device being unplugged (EPROTO) before
// the hub has told the kernel that the device is gone; the hang-up follows
// within a few of the hub's polls, and until then the node and its sysfs
// device are still there.
constexpr int kHangUpWaitMs = 1000;

// The errors of a USB transfer cut short on the wire, which an unplug gives.
bool IsCutShort(int error) { return error == EPROTO || error == EILSEQ || error == ESHUTDOWN; }

// Whether the node hangs up within kHangUpWaitMs: hidraw wakes every poll of
// a node whose device went, with POLLHUP and POLLERR. Nothing else is asked
// for, so a pending input report does not end the wait.
bool HangsUp(int fd)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangUpWaitMs);
    for (;;) {
        pollfd waitFor{fd, 0, 0};
        const int ready = ::poll(&waitFor, 1, MillisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0 && (waitFor.revents & (POLLHUP | POLLERR)) != 0;
    }
}

// Whether the node takes HIDIOCSOUTPUT: unknown until the first send.
enum class OutputIoctl { Untried, Known, Unknown };

// Sends one output report, as hidraw's write(2) does but by HIDIOCSOUTPUT
// where the kernel knows it; a kernel that does not refuses it at once
// (ENOTTY, or EINVAL from an older hidraw's ioctl switch), and write(2)
// takes over for the connection's life. No time bound of our own: the
// kernel bounds the send itself (usbhid gives up after five seconds).
IoResult SendReport(int fd, std::span<const std::uint8_t> report, std::atomic<OutputIoctl>& ioctlState)
{
    ssize_t n = -1;
    int error = 0;
    if (ioctlState != OutputIoctl::Unknown) {
        // The ioctl takes the buffer as its argument and leaves it as it is.
        void* bytes = const_cast<std::uint8_t*>(report.data());
        n = RetryOnEintr([&] { return ::ioctl(fd, HIDIOCSOUTPUT(report.size()), bytes); });
        error = errno;
        if (n < 0 && ioctlState == OutputIoctl::Untried && (error == ENOTTY || error == EINVAL))
            ioctlState = OutputIoctl::Unknown;
        else
            ioctlState = OutputIoctl::Known;
    }
    if (ioctlState == OutputIoctl::Unknown) {
        n = RetryOnEintr([&] { return ::write(fd, report.data(), report.size()); });
        error = errno;
    }
    if (n < 0) {
        if (IsCutShort(error) && HangsUp(fd))
            return IoResult::Failure(ENODEV, "write: device gone");
        return IoResult::Failure(error, "write");
    }
    if (static_cast<std::size_t>(n) != report.size())
        return IoResult::Failure(EIO, "write: short write");
    return IoResult::Success(static_cast<std::size_t>(n));
}

IoResult CheckIdentity(int fd, const HidIdentity& listed)
{
    struct stat status {};
    if (RetryOnEintr([&] { return ::fstat(fd, &status); }) != 0)
        return IoResult::Failure(errno, "open: fstat");
    if (!S_ISCHR(status.st_mode))
        return IoResult::Failure(ENODEV, "open: not a character device");

    hidraw_devinfo info{};
    if (RetryOnEintr([&] { return ::ioctl(fd, HIDIOCGRAWINFO, &info); }) != 0)
        return IoResult::Failure(errno == ENOTTY || errno == EINVAL ? ENODEV : errno, "open: HIDIOCGRAWINFO");
    if (info.bustype != listed.Ids.Bus || static_cast<std::uint16_t>(info.vendor) != listed.Ids.VendorId ||
        static_cast<std::uint16_t>(info.product) != listed.Ids.ProductId)
        return IoResult::Failure(ENODEV, "open: node now belongs to another device");

    if (!listed.Phys)
        return IoResult::Success();
    char phys[kPhysBufferSize] = {};
    const int length = RetryOnEintr([&] { return ::ioctl(fd, HIDIOCGRAWPHYS(sizeof phys), phys); });
    if (length < 0)
        return IoResult::Failure(errno == ENOTTY || errno == EINVAL ? ENODEV : errno, "open: HIDIOCGRAWPHYS");
    // The kernel answers with the path and its terminating zero, cut to the buffer.
    const std::size_t answered = std::min<std::size_t>(static_cast<std::size_t>(length), sizeof phys);
    if (std::string_view(phys, strnlen(phys, answered)) != *listed.Phys)
        return IoResult::Failure(ENODEV, "open: node now belongs to another interface");
    return IoResult::Success();
}

} // namespace

// What the connection shares with its writer thread. Whichever of the two
// lets go of it last closes the descriptor: the connection at once when no
// write is in flight, else the thread when its send is over.
struct HidrawConnection::Shared {
    UniqueFd Fd;
    std::atomic<OutputIoctl> Ioctl = OutputIoctl::Untried;
    std::mutex Guard;
    std::condition_variable Wake;                 // a report queued, or the connection gone
    std::condition_variable Settled;              // a send over
    std::deque<std::vector<std::uint8_t>> Queued; // not yet sent
    bool Sending = false;
    std::deque<IoResult> Finished; // in the order started
    bool ThreadStarted = false;
    bool Closed = false; // the connection is gone: send nothing more

    bool FailedUnfinished() const
    {
        return std::any_of(Finished.begin(), Finished.end(), [](const IoResult& r) { return !r.Ok(); });
    }

    static void SendQueued(std::shared_ptr<Shared> shared)
    {
        Shared& s = *shared;
        for (;;) {
            std::vector<std::uint8_t> report;
            {
                std::unique_lock lock(s.Guard);
                s.Wake.wait(lock, [&] { return s.Closed || !s.Queued.empty(); });
                if (s.Closed)
                    return; // the last hold of the descriptor closes it
                report = std::move(s.Queued.front());
                s.Queued.pop_front();
                s.Sending = true;
            }
            const IoResult sent = SendReport(s.Fd.get(), report, s.Ioctl);
            {
                std::lock_guard lock(s.Guard);
                s.Sending = false;
                s.Finished.push_back(sent);
                if (!sent.Ok()) {
                    for (std::size_t i = 0; i < s.Queued.size(); ++i)
                        s.Finished.push_back(IoResult::Failure(ECANCELED, "write: an earlier report failed"));
                    s.Queued.clear();
                }
            }
            s.Settled.notify_all();
        }
    }
};

HidrawConnection::HidrawConnection(UniqueFd fd, const TopLevelCollection& declared)
    : shared_(std::make_shared<Shared>()), numbered_(declared.UsesReportIds()), inputReportIds_(declared.InputReportIds)
{
    shared_->Fd = std::move(fd);
}

HidrawConnection::~HidrawConnection()
{
    UniqueFd closeNow;
    {
        std::lock_guard lock(shared_->Guard);
        shared_->Closed = true;
        shared_->Queued.clear();
        // A send in flight keeps the descriptor: the thread closes it after.
        if (!shared_->Sending)
            closeNow = std::move(shared_->Fd);
    }
    shared_->Wake.notify_all();
}

int HidrawConnection::Fd() const { return shared_->Fd.get(); }

OpenResult HidrawConnection::Open(const std::string& devNode, const HidIdentity& listed,
                                  const TopLevelCollection& declared)
{
    if (!IsHidrawDevNode(devNode))
        return {nullptr, IoResult::Failure(EINVAL, "open: not a hidraw node")};
    UniqueFd fd(RetryOnEintr([&] { return ::open(devNode.c_str(), O_RDWR | O_CLOEXEC); }));
    if (!fd.valid())
        return {nullptr, IoResult::Failure(errno, "open")};
    if (IoResult identity = CheckIdentity(fd.get(), listed); !identity.Ok())
        return {nullptr, identity};
    return {std::unique_ptr<HidConnection>(new HidrawConnection(std::move(fd), declared)), IoResult::Success()};
}

IoResult HidrawConnection::Write(std::span<const std::uint8_t> report)
{
    return SendReport(Fd(), report, shared_->Ioctl);
}

IoResult HidrawConnection::StartWrite(std::span<const std::uint8_t> report)
{
    bool startThread = false;
    {
        std::lock_guard lock(shared_->Guard);
        const std::size_t unfinished = shared_->Finished.size() + shared_->Queued.size() + (shared_->Sending ? 1 : 0);
        if (unfinished >= kMaxWritesInFlight)
            return IoResult::Failure(EBUSY, "write: the device has not taken the last reports");
        if (shared_->FailedUnfinished()) {
            shared_->Finished.push_back(IoResult::Failure(ECANCELED, "write: an earlier report failed"));
            return IoResult::Success();
        }
        shared_->Queued.emplace_back(report.begin(), report.end());
        startThread = !std::exchange(shared_->ThreadStarted, true);
    }
    if (!startThread) {
        shared_->Wake.notify_one();
        return IoResult::Success();
    }
    try {
        // Detached: destroying the connection waits for no send.
        std::thread(Shared::SendQueued, shared_).detach();
    } catch (const std::system_error& error) {
        std::lock_guard lock(shared_->Guard);
        shared_->Queued.pop_back();
        shared_->ThreadStarted = false;
        return IoResult::Failure(error.code().value(), "write: no thread to send it");
    }
    return IoResult::Success();
}

std::optional<IoResult> HidrawConnection::FinishWrite(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(shared_->Guard);
    if (shared_->Finished.empty() && shared_->Queued.empty() && !shared_->Sending)
        return std::nullopt;
    if (!shared_->Settled.wait_until(lock, deadline, [&] { return !shared_->Finished.empty(); }) &&
        shared_->Finished.empty())
        return std::nullopt;
    const IoResult oldest = shared_->Finished.front();
    shared_->Finished.pop_front();
    return oldest;
}

std::size_t HidrawConnection::UnfinishedWrites() const
{
    std::lock_guard lock(shared_->Guard);
    return shared_->Finished.size() + shared_->Queued.size() + (shared_->Sending ? 1 : 0);
}

IoResult HidrawConnection::Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait)
{
    // hidraw hands over an unnumbered report without its ID byte: put the 0 back.
    const std::size_t idBytesToAdd = numbered_ ? 0 : 1;
    if (buffer.size() <= idBytesToAdd)
        return IoResult::Failure(EINVAL, "read: no room for report data");

    std::vector<std::uint8_t> report(buffer.size(), 0);
    const std::size_t asked = report.size() - idBytesToAdd;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Every way round the loop passes the deadline check: a device that
    // keeps sending reports of another collection cannot hold the read.
    for (bool first = true;; first = false) {
        if (!first && std::chrono::steady_clock::now() >= deadline)
            return IoResult::Failure(ETIMEDOUT, "read: no input report in time");
        pollfd waitFor{Fd(), POLLIN, 0};
        const int ready = ::poll(&waitFor, 1, MillisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return IoResult::Failure(errno, "read: poll");
        if (ready == 0)
            return IoResult::Failure(ETIMEDOUT, "read: no input report in time");
        // A node whose device is gone: poll says so, and hidraw's read fails
        // with EIO (for nothing else); a device gone is ENODEV, as a write finds it.
        if (waitFor.revents & (POLLERR | POLLHUP | POLLNVAL))
            return IoResult::Failure(ENODEV, "read: device gone");

        const ssize_t n = ::read(Fd(), report.data() + idBytesToAdd, asked);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0 && errno == EIO)
            return IoResult::Failure(ENODEV, "read: device gone");
        if (n < 0)
            return IoResult::Failure(errno, "read");
        if (n == 0)
            return IoResult::Failure(ENODEV, "read: device gone");
        if (static_cast<std::size_t>(n) > asked)
            return IoResult::Failure(EIO, "read: more bytes claimed than asked for");
        // Every collection of the node reports through it: skip reports
        // that are not this collection's, and go on waiting within the bound.
        if (numbered_ && std::find(inputReportIds_.begin(), inputReportIds_.end(), report[0]) == inputReportIds_.end())
            continue;
        const std::size_t stored = static_cast<std::size_t>(n) + idBytesToAdd;
        std::copy_n(report.begin(), stored, buffer.begin());
        return IoResult::Success(stored);
    }
}

} // namespace device::linux_hidraw
