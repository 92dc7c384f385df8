#include "commands.h"

#include "access_text.h"
#include "led_matrix.h"
#include "row_value.h"

#include <cerrno>
#include <string>
#include <vector>

namespace ledsctl {

namespace {

// The entries a command acts on: every matrix in list order, or the one
// collection at the node --device names that is a matrix.
struct Targets {
    std::vector<hid::THidDevice*> Matrices;
    bool NamedNodeListed = false; // --device names a listed node, matrix or not
};

Targets FindTargets(hid::THidDeviceController& controller, const std::optional<std::string>& device)
{
    Targets targets;
    for (int i = 0; i < controller.Count(); ++i) {
        hid::THidDevice& entry = controller.Device(i);
        if (device) {
            if (entry.Info().Node != *device)
                continue;
            targets.NamedNodeListed = true;
        }
        if (hid::IsLedMatrix(entry))
            targets.Matrices.push_back(&entry);
    }
    return targets;
}

// Waits, following the backend's change notices, until `listed` holds or
// --wait runs out; without --wait only the list as it is now counts.
bool WaitFor(const Invocation& invocation, loops::RunnableEventLoop& loop, const std::function<bool()>& listed)
{
    if (listed() || !invocation.Wait)
        return listed();
    return loop.RunUntil(listed, *invocation.Wait);
}

int NoDevice(const Invocation& invocation, std::FILE* err)
{
    if (invocation.Device)
        std::fprintf(err, "ledsctl: no LED matrix at %s (ledsctl list shows the matrices)\n", invocation.Device->c_str());
    else
        std::fprintf(err, "ledsctl: no LED matrix found (ledsctl list --all shows every HID device)\n");
    return kNoDevice;
}

// Checks --device before anything is sent: a listed node without a matrix
// collection is a usage error.
std::optional<int> RefuseNonMatrixDevice(const Invocation& invocation, const Targets& targets, std::FILE* err)
{
    if (invocation.Device && targets.NamedNodeListed && targets.Matrices.empty()) {
        std::fprintf(err, "ledsctl: %s is not an LED matrix\n", invocation.Device->c_str());
        return kUsage;
    }
    return std::nullopt;
}

void ReportOpenFailure(const hid::THidDevice& device, const hid::IoResult& opened, std::FILE* err)
{
    std::fprintf(err, "ledsctl: %s: %s", device.Info().Node.c_str(), AccessText(opened).c_str());
    if (IsRefusal(opened))
        std::fprintf(err, ": %s", RefusalHint(opened));
    std::fprintf(err, "\n");
}

int List(const Invocation& invocation, hid::THidDeviceController& controller, loops::RunnableEventLoop& loop,
         std::FILE* out, std::FILE* err)
{
    const auto shown = [&](hid::THidDevice& entry) { return invocation.All || hid::IsLedMatrix(entry); };
    const bool any = WaitFor(invocation, loop, [&] {
        for (int i = 0; i < controller.Count(); ++i)
            if (shown(controller.Device(i)))
                return true;
        return false;
    });
    if (!any) {
        std::fprintf(err, invocation.All ? "ledsctl: no HID device found\n"
                                         : "ledsctl: no LED matrix found (ledsctl list --all shows every HID device)\n");
        return kNoDevice;
    }
    std::optional<hid::IoResult> refused;
    for (int i = 0; i < controller.Count(); ++i) {
        hid::THidDevice& entry = controller.Device(i);
        if (!shown(entry))
            continue;
        const hid::HIDP_CAPS& caps = entry.Caps();
        const hid::IoResult opened = entry.OpenFile();
        entry.CloseFile();
        if (IsRefusal(opened) && !refused)
            refused = opened;
        std::fprintf(out, "%s\t%04x:%04x\t%04x:%04x\t%u\t%u\t%s\n", entry.Info().Node.c_str(), entry.VendorID(),
                     entry.ProductID(), caps.UsagePage, caps.Usage, caps.InputReportByteLength,
                     caps.OutputReportByteLength, AccessText(opened).c_str());
    }
    if (refused)
        std::fprintf(err, "ledsctl: some devices cannot be opened: %s\n", RefusalHint(*refused));
    return kDone;
}

int Set(const Invocation& invocation, hid::THidDeviceController& controller, loops::RunnableEventLoop& loop,
        std::FILE* err)
{
    if (auto refused = RefuseNonMatrixDevice(invocation, FindTargets(controller, invocation.Device), err))
        return *refused;
    if (!WaitFor(invocation, loop, [&] { return !FindTargets(controller, invocation.Device).Matrices.empty(); }))
        return NoDevice(invocation, err);
    TLedReport report{};
    report[led_report::kReportIdByte] = 0;
    for (int r = 0; r < led_report::kRows; ++r)
        report[led_report::RowByte(r)] = invocation.Rows[static_cast<std::size_t>(r)];

    bool writeFailed = false;
    bool openFailed = false;
    for (hid::THidDevice* device : FindTargets(controller, invocation.Device).Matrices) {
        const hid::IoResult opened = device->OpenFile();
        if (!opened.ok()) {
            ReportOpenFailure(*device, opened, err);
            openFailed = true;
            continue;
        }
        const hid::IoResult written = hid::WriteLedReport(*device, report);
        device->CloseFile();
        if (!written.ok()) {
            std::fprintf(err, "ledsctl: %s: write failed: %s\n", device->Info().Node.c_str(), AccessText(written).c_str());
            writeFailed = true;
        }
    }
    return writeFailed ? kTransferFailed : openFailed ? kCannotOpen : kDone;
}

int Read(const Invocation& invocation, hid::THidDeviceController& controller, loops::RunnableEventLoop& loop,
         std::FILE* out, std::FILE* err)
{
    if (auto refused = RefuseNonMatrixDevice(invocation, FindTargets(controller, invocation.Device), err))
        return *refused;
    if (!WaitFor(invocation, loop, [&] { return !FindTargets(controller, invocation.Device).Matrices.empty(); }))
        return NoDevice(invocation, err);
    // The first matrix only, as the window reads; no other is tried.
    hid::THidDevice& device = *FindTargets(controller, invocation.Device).Matrices.front();
    const hid::IoResult opened = device.OpenFile();
    if (!opened.ok()) {
        ReportOpenFailure(device, opened, err);
        return kCannotOpen;
    }
    TLedReport report{}; // rows a short report leaves out read as 00
    const auto timeout = invocation.Timeout.value_or(hid::kInputReportWait);
    const hid::IoResult read = hid::ReadLedReport(device, report, timeout);
    device.CloseFile();
    if (read.Errno == ETIMEDOUT) {
        std::fprintf(err, "ledsctl: %s sent no report within %lld ms\n", device.Info().Node.c_str(),
                     static_cast<long long>(timeout.count()));
        return kNoDevice;
    }
    if (!read.ok()) {
        std::fprintf(err, "ledsctl: %s: read failed: %s\n", device.Info().Node.c_str(), AccessText(read).c_str());
        return kTransferFailed;
    }
    std::string rows;
    for (int r = 0; r < led_report::kRows; ++r)
        rows += (r ? " " : "") + RowText(report[led_report::RowByte(r)]);
    std::fprintf(out, "%s\n", rows.c_str());
    return kDone;
}

} // namespace

int RunCommand(const Invocation& invocation, hid::THidDeviceController& controller, loops::RunnableEventLoop& loop,
               std::FILE* out, std::FILE* err)
{
    controller.Rescan(); // the list as it is now, not when the first scan would run
    switch (invocation.Command) {
    case Verb::List:
        return List(invocation, controller, loop, out, err);
    case Verb::Set:
        return Set(invocation, controller, loop, err);
    case Verb::Read:
        return Read(invocation, controller, loop, out, err);
    case Verb::Help:
    case Verb::Version:
        break;
    }
    return kUsage;
}

} // namespace ledsctl
