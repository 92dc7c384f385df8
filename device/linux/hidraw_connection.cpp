#include "hidraw_connection.h"

#include <linux/hidraw.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>

namespace hid::linux_hidraw {

namespace {

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

} // namespace

HidrawConnection::HidrawConnection(UniqueFd fd, const TopLevelCollection& declared)
    : fd_(std::move(fd)), numbered_(declared.UsesReportIds()), inputReportIds_(declared.InputReportIds)
{
}

OpenResult HidrawConnection::Open(const std::string& devNode, HidIds ids, const TopLevelCollection& declared)
{
    if (!IsHidrawDevNode(devNode))
        return {nullptr, IoResult::Fail(EINVAL, "open: not a hidraw node")};
    UniqueFd fd(::open(devNode.c_str(), O_RDWR | O_CLOEXEC));
    if (!fd.valid())
        return {nullptr, IoResult::Fail(errno, "open")};

    hidraw_devinfo info{};
    if (::ioctl(fd.get(), HIDIOCGRAWINFO, &info) == 0) {
        if (static_cast<std::uint16_t>(info.vendor) != ids.VendorID ||
            static_cast<std::uint16_t>(info.product) != ids.ProductID)
            return {nullptr, IoResult::Fail(ENODEV, "open: node now belongs to another device")};
    } else if (errno != ENOTTY && errno != EINVAL) {
        // ENOTTY/EINVAL: a node that does not answer the ioctl (an emulated
        // one); anything else means the device is not usable.
        return {nullptr, IoResult::Fail(errno, "open: HIDIOCGRAWINFO")};
    }
    return {std::unique_ptr<HidConnection>(new HidrawConnection(std::move(fd), declared)), IoResult::Ok()};
}

IoResult HidrawConnection::Write(std::span<const std::uint8_t> report)
{
    // No time bound of our own: the kernel bounds a hidraw write itself
    // (usbhid gives up on an output report after five seconds).
    ssize_t n;
    do
        n = ::write(fd_.get(), report.data(), report.size());
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return IoResult::Fail(errno, "write");
    if (static_cast<std::size_t>(n) != report.size())
        return IoResult::Fail(EIO, "write: short write");
    return IoResult::Ok(static_cast<std::size_t>(n));
}

IoResult HidrawConnection::Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait)
{
    // hidraw hands over an unnumbered report without its ID byte: put the 0 back.
    const std::size_t idBytesToAdd = numbered_ ? 0 : 1;
    if (buffer.size() <= idBytesToAdd)
        return IoResult::Fail(EINVAL, "read: no room for report data");

    std::vector<std::uint8_t> report(buffer.size(), 0);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        pollfd waitFor{fd_.get(), POLLIN, 0};
        const int ready = ::poll(&waitFor, 1, MillisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return IoResult::Fail(errno, "read: poll");
        if (ready == 0)
            return IoResult::Fail(ETIMEDOUT, "read: no input report in time");
        if (waitFor.revents & (POLLERR | POLLHUP | POLLNVAL))
            return IoResult::Fail(EIO, "read: device gone");

        const ssize_t n = ::read(fd_.get(), report.data() + idBytesToAdd, report.size() - idBytesToAdd);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0)
            return IoResult::Fail(errno, "read");
        if (n == 0)
            return IoResult::Fail(EIO, "read: device gone");
        // Every collection of the node reports through it: skip reports
        // that are not this collection's, and go on waiting within the bound.
        if (numbered_ && std::find(inputReportIds_.begin(), inputReportIds_.end(), report[0]) == inputReportIds_.end())
            continue;
        const std::size_t stored = static_cast<std::size_t>(n) + idBytesToAdd;
        std::copy_n(report.begin(), stored, buffer.begin());
        return IoResult::Ok(stored);
    }
}

} // namespace hid::linux_hidraw
