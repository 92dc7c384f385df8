#include "ledsctl/commands.h"

#include "ledsctl/access_text.h"
#include "ledsctl/device_path.h"
#include "device/led_matrix.h"
#include "ledsctl/open_failure.h"
#include "ledsctl/player.h"
#include "animation/orientation.h"
#include "ledsctl/play_commands.h"
#include "device/row_value.h"
#include "ledsctl/standard_streams.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

namespace ledsctl {

namespace {

using Clock = std::chrono::steady_clock;

// The matrices found gone by an open or a transfer in this run, by Key:
// listed still, perhaps, but not there.
using GoneSet = std::set<std::string>;

// The entries a command acts on: every matrix in list order, or the
// collections that are matrices at the node --device names; none found gone.
struct Targets {
    std::vector<device::HidDevice*> Matrices;
    bool NamedNodeListed = false; // --device names a listed node, matrix or not
};

Targets FindTargets(device::DeviceList& devices, const std::optional<std::string>& device, const GoneSet& gone = {})
{
    Targets targets;
    for (int i = 0; i < devices.Count(); ++i) {
        device::HidDevice& entry = devices.Device(i);
        if (device) {
            if (!NamesNode(*device, entry.Info().Node))
                continue;
            targets.NamedNodeListed = true;
        }
        if (device::IsLedMatrix(entry) && !gone.contains(entry.Info().Key))
            targets.Matrices.push_back(&entry);
    }
    return targets;
}

// The end of --wait, or none: without it only the list as it is now counts.
std::optional<Clock::time_point> Deadline(const Invocation& invocation)
{
    if (!invocation.Wait)
        return std::nullopt;
    return Clock::now() + *invocation.Wait;
}

// Waits, following the backend's change notices, until `listed` holds or
// the deadline passes.
bool WaitFor(std::optional<Clock::time_point> deadline, loops::RunnableEventLoop& loop,
             const std::function<bool()>& listed)
{
    if (listed())
        return true;
    if (!deadline || Clock::now() >= *deadline)
        return false;
    return loop.RunUntil(listed, std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()));
}

int NoDevice(const Invocation& invocation, device::DeviceList& devices, const GoneSet& gone, std::FILE* err)
{
    if (!invocation.Device) {
        std::fprintf(err, "ledsctl: no LED matrix found (ledsctl list --all shows every HID device)\n");
        return kNoDevice;
    }
    std::string listed;
    std::set<std::string> nodes; // a node of two matrix collections is named once
    for (device::HidDevice* matrix : FindTargets(devices, std::nullopt, gone).Matrices)
        if (nodes.insert(matrix->Info().Node).second)
            listed += (listed.empty() ? "" : ", ") + matrix->Info().Node;
    std::fprintf(err, "ledsctl: no LED matrix at %s (ledsctl list lists %s)\n", invocation.Device->c_str(),
                 listed.empty() ? "none" : listed.c_str());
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

void ReportGone(device::HidDevice& device, GoneSet& gone, std::FILE* err)
{
    std::fprintf(err, "ledsctl: %s: gone\n", device.Info().Node.c_str());
    gone.insert(device.Info().Key);
}

// The collection's output report IDs, for a collection that numbers its
// reports: what tells two collections of one node apart.
std::string ReportIdField(device::HidDevice& entry)
{
    const device::TopLevelCollection& declared = entry.Declared();
    if (!declared.UsesReportIds())
        return {};
    const std::string ids = device::ReportIdList(declared.OutputReportIds);
    return "\t" + (ids.empty() ? std::string("-") : ids);
}

int List(const Invocation& invocation, device::DeviceList& devices, loops::RunnableEventLoop& loop, std::FILE* out,
         std::FILE* err)
{
    const auto shown = [&](device::HidDevice& entry) { return invocation.All || device::IsLedMatrix(entry); };
    const bool any = WaitFor(Deadline(invocation), loop, [&] {
        for (int i = 0; i < devices.Count(); ++i)
            if (shown(devices.Device(i)))
                return true;
        return false;
    });
    if (!any) {
        std::fprintf(err, invocation.All
                              ? "ledsctl: no HID device found\n"
                              : "ledsctl: no LED matrix found (ledsctl list --all shows every HID device)\n");
        return kNoDevice;
    }
    std::optional<device::IoResult> refused;
    for (int i = 0; i < devices.Count(); ++i) {
        device::HidDevice& entry = devices.Device(i);
        if (!shown(entry))
            continue;
        const device::Capabilities& caps = entry.Caps();
        const device::IoResult opened = entry.Open();
        entry.Close();
        if (IsRefusal(opened) && !refused)
            refused = opened;
        char ids[64];
        std::snprintf(ids, sizeof ids, "\t%04x:%04x\t%04x:%04x\t%u\t%u\t", entry.VendorId(), entry.ProductId(),
                      caps.UsagePage, caps.Usage, caps.InputReportByteLength, caps.OutputReportByteLength);
        if (!WriteOutput(out, entry.Info().Node + ids + AccessText(opened) + ReportIdField(entry) + "\n"))
            return kTransferFailed;
    }
    if (refused)
        std::fprintf(err, "ledsctl: some devices cannot be opened: %s\n", RefusalHint(*refused));
    return kDone;
}

// What one pass of set came to.
struct SendOutcome {
    int Served = 0;
    bool Gone = false;      // a matrix found gone
    bool Refused = false;   // a matrix that could not be opened
    bool Failed = false;    // a write failed, or a matrix cannot take the rows
    bool Untakable = false; // every matrix of the pass cannot take the rows
};

SendOutcome SendToEach(const std::vector<device::HidDevice*>& matrices, const device::LedReport& report, GoneSet& gone,
                       std::FILE* err)
{
    SendOutcome outcome;
    int untakable = 0;
    // The report is started on every matrix before any is waited for, so
    // one that takes nothing holds up none of the others; what each came to
    // is told in list order once all are in.
    std::vector<device::HidDevice*> started;
    for (device::HidDevice* device : matrices) {
        if (const std::string why = device::WhyNoRows(*device); !why.empty()) {
            std::fprintf(err, "ledsctl: %s: %s: nothing sent\n", device->Info().Node.c_str(), why.c_str());
            outcome.Failed = true;
            ++untakable;
            continue;
        }
        const device::IoResult opened = device->Open();
        if (IsGone(opened)) {
            ReportGone(*device, gone, err);
            outcome.Gone = true;
            continue;
        }
        if (!opened.Ok()) {
            ReportOpenFailure(*device, opened, err);
            outcome.Refused = true;
            continue;
        }
        started.push_back(device);
    }
    std::vector<device::IoResult> written(started.size());
    for (std::size_t i = 0; i < started.size(); ++i) {
        written[i] = device::StartLedReport(*started[i], report);
        if (written[i].Ok())
            written[i] = device::IoResult::Failure(ETIMEDOUT, "write: the matrix took no report in time");
    }
    const auto deadline = Clock::now() + kWriteResultWait;
    for (std::size_t i = 0; i < started.size(); ++i) {
        if (started[i]->UnfinishedWrites() > 0)
            if (const std::optional<device::IoResult> finished = started[i]->FinishWriteReport(deadline))
                written[i] = *finished;
        started[i]->Close();
    }
    for (std::size_t i = 0; i < started.size(); ++i) {
        device::HidDevice& device = *started[i];
        if (IsGone(written[i])) {
            ReportGone(device, gone, err);
            outcome.Gone = true;
        } else if (!written[i].Ok()) {
            std::fprintf(err, "ledsctl: %s: write failed: %s\n", device.Info().Node.c_str(),
                         AccessText(written[i]).c_str());
            outcome.Failed = true;
        } else {
            ++outcome.Served;
        }
    }
    outcome.Untakable = untakable > 0 && untakable == static_cast<int>(matrices.size());
    return outcome;
}

int Set(const Invocation& invocation, device::DeviceList& devices, loops::RunnableEventLoop& loop, std::FILE* err)
{
    if (auto refused = RefuseNonMatrixDevice(invocation, FindTargets(devices, invocation.Device), err))
        return *refused;
    device::LedReport report{};
    const animation::MatrixRows turned = animation::Orient(invocation.Rows, invocation.Show.Turned);
    for (int r = 0; r < device::led_report::kRows; ++r)
        report[device::led_report::RowByte(r)] = turned[static_cast<std::size_t>(r)];

    const auto deadline = Deadline(invocation);
    GoneSet gone;
    // A matrix found gone counts as not there: while nothing was served,
    // the command waits on for a matrix, as it would had it never been listed.
    for (;;) {
        if (!WaitFor(deadline, loop, [&] { return !FindTargets(devices, invocation.Device, gone).Matrices.empty(); }))
            return NoDevice(invocation, devices, gone, err);
        const SendOutcome sent = SendToEach(FindTargets(devices, invocation.Device, gone).Matrices, report, gone, err);
        if (sent.Untakable && invocation.Device)
            return kUsage;
        if (sent.Failed || (sent.Gone && sent.Served > 0))
            return kTransferFailed;
        if (sent.Refused)
            return kCannotOpen;
        if (sent.Served > 0)
            return kDone;
    }
}

int Read(const Invocation& invocation, device::DeviceList& devices, loops::RunnableEventLoop& loop, std::FILE* out,
         std::FILE* err)
{
    const Targets named = FindTargets(devices, invocation.Device);
    if (auto refused = RefuseNonMatrixDevice(invocation, named, err))
        return *refused;
    if (invocation.Device && !named.Matrices.empty() &&
        std::none_of(named.Matrices.begin(), named.Matrices.end(),
                     [](device::HidDevice* m) { return device::SendsReports(*m); })) {
        std::fprintf(err, "ledsctl: %s: this matrix sends no reports\n", named.Matrices.front()->Info().Node.c_str());
        return kUsage;
    }
    // The first matrix there that sends reports; no other is tried unless
    // that one is found gone. --timeout bounds the reading of all of them:
    // the next one tried has what the first left of it.
    const auto deadline = Deadline(invocation);
    const auto timeout = invocation.Timeout.value_or(device::kInputReportWait);
    std::optional<Clock::time_point> readEnd;
    GoneSet gone;
    device::HidDevice* device = nullptr;
    const auto first = [&] {
        device = nullptr;
        for (device::HidDevice* matrix : FindTargets(devices, invocation.Device, gone).Matrices)
            if (device::SendsReports(*matrix)) {
                device = matrix;
                break;
            }
        return device != nullptr;
    };
    for (;;) {
        if (!WaitFor(deadline, loop, first)) {
            if (invocation.Device || FindTargets(devices, std::nullopt, gone).Matrices.empty())
                return NoDevice(invocation, devices, gone, err);
            std::fprintf(err, "ledsctl: no LED matrix found that sends reports\n");
            return kNoDevice;
        }
        const device::IoResult opened = device->Open();
        if (IsGone(opened)) {
            ReportGone(*device, gone, err);
            continue;
        }
        if (!opened.Ok()) {
            ReportOpenFailure(*device, opened, err);
            return kCannotOpen;
        }
        device::LedReport report{}; // rows a short report leaves out read as 00
        if (!readEnd)
            readEnd = Clock::now() + timeout;
        const auto left = std::max(std::chrono::ceil<std::chrono::milliseconds>(*readEnd - Clock::now()),
                                   std::chrono::milliseconds(0));
        const device::IoResult read = left.count() > 0 ? device::ReadLedReport(*device, report, left)
                                                       : device::IoResult::Failure(ETIMEDOUT, "read");
        device->Close();
        if (read.Errno == ETIMEDOUT) {
            std::fprintf(err, "ledsctl: %s sent no report within %lld ms\n", device->Info().Node.c_str(),
                         static_cast<long long>(timeout.count()));
            return kNoDevice;
        }
        if (IsGone(read)) {
            ReportGone(*device, gone, err);
            continue;
        }
        if (!read.Ok()) {
            std::fprintf(err, "ledsctl: %s: read failed: %s\n", device->Info().Node.c_str(), AccessText(read).c_str());
            return kTransferFailed;
        }
        animation::MatrixRows shown{};
        for (int r = 0; r < device::led_report::kRows; ++r)
            shown[static_cast<std::size_t>(r)] = report[device::led_report::RowByte(r)];
        shown = animation::Unorient(shown, invocation.Show.Turned); // as set was given it
        std::string rows;
        for (int r = 0; r < device::led_report::kRows; ++r)
            rows += (r ? " " : "") + device::RowText(shown[static_cast<std::size_t>(r)]);
        return WriteOutput(out, rows + "\n") ? kDone : kTransferFailed;
    }
}

// play, text, image and identify: what they show is read first, so that a
// refused file reaches no matrix; then the matrices as for set.
int ShowFrames(const Invocation& invocation, device::DeviceList& devices, loops::RunnableEventLoop& loop,
               std::FILE* out, std::FILE* err)
{
    std::variant<PreparedPlay, int> prepared;
    if (invocation.Command != Verb::Identify) {
        prepared = PreparePlay(invocation, loop, out, err);
        if (const int* status = std::get_if<int>(&prepared))
            return *status;
    }
    if (auto refused = RefuseNonMatrixDevice(invocation, FindTargets(devices, invocation.Device), err))
        return *refused;
    if (!WaitFor(Deadline(invocation), loop, [&] { return !FindTargets(devices, invocation.Device).Matrices.empty(); }))
        return NoDevice(invocation, devices, {}, err);
    const Player::Targets targets = [&] { return FindTargets(devices, invocation.Device).Matrices; };
    if (invocation.Command == Verb::Identify)
        return Identify(devices, loop, targets, err);
    return RunPlay(std::get<PreparedPlay>(prepared), invocation, devices, loop, targets, err);
}

} // namespace

int RunCommand(const Invocation& invocation, device::DeviceList& devices, loops::RunnableEventLoop& loop,
               std::FILE* out, std::FILE* err)
{
    devices.Rescan(); // the list as it is now, not when the first scan would run
    switch (invocation.Command) {
    case Verb::List:
        return List(invocation, devices, loop, out, err);
    case Verb::Set:
        return Set(invocation, devices, loop, err);
    case Verb::Read:
        return Read(invocation, devices, loop, out, err);
    case Verb::Play:
    case Verb::Text:
    case Verb::Image:
    case Verb::Identify:
        return ShowFrames(invocation, devices, loop, out, err);
    case Verb::Help:
    case Verb::Version:
    case Verb::Convert: // before any device: RunProgram's
        break;
    }
    return kUsage;
}

} // namespace ledsctl
