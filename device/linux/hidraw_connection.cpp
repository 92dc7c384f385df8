#include "device/linux/hidraw_connection.h"

#include <linux/hidraw.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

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

HidrawConnection::HidrawConnection(UniqueFd fd, const TopLevelCollection& declared)
    : fd_(std::move(fd)), numbered_(declared.UsesReportIds()), inputReportIds_(declared.InputReportIds)
{
}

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
    // No time bound of our own: the kernel bounds a hidraw write itself
    // (usbhid gives up on an output report after five seconds).
    const ssize_t n = RetryOnEintr([&] { return ::write(fd_.get(), report.data(), report.size()); });
    if (n < 0) {
        const int error = errno;
        if (IsCutShort(error) && HangsUp(fd_.get()))
            return IoResult::Failure(ENODEV, "write: device gone");
        return IoResult::Failure(error, "write");
    }
    if (static_cast<std::size_t>(n) != report.size())
        return IoResult::Failure(EIO, "write: short write");
    return IoResult::Success(static_cast<std::size_t>(n));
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
        pollfd waitFor{fd_.get(), POLLIN, 0};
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

        const ssize_t n = ::read(fd_.get(), report.data() + idBytesToAdd, asked);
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
