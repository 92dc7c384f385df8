/*
 * Carries reports to and from one HID collection through a backend that supplies its capabilities
 * and its connection. A transfer opens the connection if there is none, runs on it and lets
 * Judged() tell a vanished device from other failures. Writes are first checked against the
 * declared output report IDs, so a bad report opens nothing. A failure leaves the connection in
 * place; Close() is what drops it.
 */
#include "device/hid_device.h"

#include <algorithm>
#include <cerrno>

namespace device {

HidDevice::HidDevice(HidBackend& backend, HidCollectionInfo info) : backend_(backend), info_(std::move(info)) {}

const TopLevelCollection& HidDevice::Declared()
{
    if (!declared_)
        declared_ = backend_.Capabilities(info_);
    return *declared_;
}

const Capabilities& HidDevice::Caps() { return Declared().Caps; }

IoResult HidDevice::EnsureOpen()
{
    if (connection_)
        return IoResult::Success();
    OpenResult opened = backend_.Open(info_);
    // A failed open leaves this null, so the next transfer tries again; the pointer, not the
    // status, decides success.
    connection_ = std::move(opened.Connection);
    return connection_ ? IoResult::Success() : opened.Status;
}

IoResult HidDevice::Judged(IoResult failed)
{
    if (failed.Ok())
        return failed;
    // Either sign is enough: EIO on a device the backend no longer finds becomes ENODEV, while EIO
    // on one still present stays EIO. What keeps naming the step that failed.
    const bool systemSaysGone = failed.Errno == ENODEV || failed.Errno == ENOENT || failed.Errno == ENXIO;
    // Asked only after a failure: a healthy transfer costs nothing more.
    if (systemSaysGone || !backend_.Present(info_))
        return IoResult::Failure(ENODEV, failed.What);
    return failed;
}

IoResult HidDevice::Open() { return Judged(EnsureOpen()); }

IoResult HidDevice::RefusedReport(std::span<const std::uint8_t> report)
{
    // Must come before the ID check, which reads byte 0 of what may be an empty span.
    if (report.size() < 2)
        return IoResult::Failure(EINVAL, "write: report shorter than two bytes");
    const auto& ids = Declared().OutputReportIds;
    if (std::find(ids.begin(), ids.end(), report[0]) == ids.end())
        return IoResult::Failure(EINVAL, "write: not an output report ID of this collection");
    return IoResult::Success();
}

IoResult HidDevice::WriteReport(std::span<const std::uint8_t> report)
{
    if (IoResult refused = RefusedReport(report); !refused.Ok())
        return refused;
    if (IoResult status = EnsureOpen(); !status.Ok())
        return Judged(status);
    return Judged(connection_->Write(report));
}

IoResult HidDevice::StartWriteReport(std::span<const std::uint8_t> report)
{
    if (IoResult refused = RefusedReport(report); !refused.Ok())
        return refused;
    if (IoResult status = EnsureOpen(); !status.Ok())
        return Judged(status);
    const IoResult started = connection_->StartWrite(report);
    // Too many in flight says nothing of whether the device is there.
    return started.Errno == EBUSY ? started : Judged(started);
}

std::optional<IoResult> HidDevice::FinishWriteReport(std::chrono::steady_clock::time_point deadline)
{
    // Nothing can be in flight without a connection, so this does not open one.
    if (!connection_)
        return std::nullopt;
    std::optional<IoResult> finished = connection_->FinishWrite(deadline);
    // One cancelled after an earlier failure was never sent: nothing to judge.
    if (finished && finished->Errno != ECANCELED)
        finished = Judged(*finished);
    return finished;
}

IoResult HidDevice::ReadReport(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait)
{
    if (buffer.empty())
        return IoResult::Failure(EINVAL, "read: no room for a report");
    if (IoResult status = EnsureOpen(); !status.Ok())
        return Judged(status);
    return Judged(connection_->Read(buffer, wait));
}

void HidDevice::Close() { connection_.reset(); }

} // namespace device
