#include "ledsctl/player.h"

#include "ledsctl/access_text.h"
#include "ledsctl/commands.h"
#include "device/led_matrix.h"
#include "ledsctl/open_failure.h"

#include <algorithm>
#include <cerrno>
#include <thread>

namespace ledsctl {

namespace {

bool Listed(const std::vector<device::HidDevice*>& devices, const std::string& identity)
{
    return std::any_of(devices.begin(), devices.end(),
                       [&](device::HidDevice* device) { return device->Info().Key == identity; });
}

// The longest single wait: a stop or a notice ends it sooner anyway.
constexpr std::chrono::milliseconds kLongestWait{1000};

} // namespace

Player::Player(loops::RunnableEventLoop& loop, device::DeviceList& devices, Targets targets, const StopRequest& stop,
               const PlayOptions& options, std::FILE* err)
    : loop_(loop), devices_(devices), targets_(std::move(targets)), stop_(stop), options_(options), err_(err)
{
}

Player::~Player()
{
    // The last frame is not cut short: each matrix gets it, or the system's
    // own bound ends its wait.
    const auto deadline = Clock::now() + kWriteResultWait;
    for (device::HidDevice* device : targets_()) {
        while (device->UnfinishedWrites() > 0 && device->FinishWriteReport(deadline)) {
        }
        device->Close();
    }
}

bool Player::NoneLeft() const
{
    if (options_.KeepWaiting)
        return false;
    const std::vector<device::HidDevice*> listed = targets_();
    return std::all_of(listed.begin(), listed.end(),
                       [&](device::HidDevice* device) { return leftOut_.contains(device->Info().Key); });
}

bool Player::WaitUntil(Clock::time_point deadline)
{
    while (!stop_.Requested() && !NoneLeft()) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return true;
        // The loop's waits are whole milliseconds: it serves the notices
        // until the last one before the deadline, and a sleep of less than
        // a millisecond reaches the deadline itself.
        const auto whole = std::chrono::floor<std::chrono::milliseconds>(left);
        if (whole.count() == 0)
            std::this_thread::sleep_until(deadline);
        else
            loop_.RunUntil([this] { return stop_.Requested() || NoneLeft(); }, std::min(whole, kLongestWait));
    }
    return false;
}

void Player::NotePulledOut()
{
    const std::vector<device::HidDevice*> listed = targets_();
    std::erase_if(playing_, [&](const auto& entry) {
        if (Listed(listed, entry.first))
            return false;
        TellPulledOut(entry.second, NoneLeft());
        return true;
    });
    // One left out and then pulled out is forgotten: plugged in again, it joins.
    const auto gone = [&](const std::string& identity) { return !Listed(listed, identity); };
    std::erase_if(leftOut_, gone);
    std::erase_if(failedWrites_, gone);
}

void Player::TellPulledOut(const std::string& node, bool last)
{
    if (options_.Identifying)
        std::fprintf(err_, "ledsctl: %s was pulled out before identify was done\n", node.c_str());
    else
        std::fprintf(err_, "ledsctl: %s was pulled out%s\n", node.c_str(), last ? "" : "; the play goes on without it");
}

void Player::Show(const animation::MatrixRows& rows, std::optional<Clock::time_point> frameEnd)
{
    NotePulledOut();
    const animation::MatrixRows sent = animation::Orient(rows, options_.Turned);
    device::LedReport report{};
    report[device::led_report::kReportIdByte] = 0;
    for (int r = 0; r < device::led_report::kRows; ++r)
        report[device::led_report::RowByte(r)] = sent[static_cast<std::size_t>(r)];

    Pass pass{&report, {}, {}};
    servedAny_ = false;
    std::vector<device::HidDevice*> started; // with nothing before this frame: waited for
    // What earlier frames came to, where it is in by now.
    for (device::HidDevice* device : targets_())
        Collect(*device, Clock::now(), pass);
    // Every matrix is opened before this frame starts on any: hidraw opens
    // a node only once no report is in flight on another (see
    // device::MatrixLink::Send).
    std::vector<device::HidDevice*> ready;
    for (device::HidDevice* device : targets_()) {
        const std::string& identity = device->Info().Key;
        if (leftOut_.contains(identity))
            continue;
        if (const std::string why = device::WhyNoRows(*device); !why.empty()) {
            std::fprintf(err_, "ledsctl: %s: %s%s\n", device->Info().Node.c_str(), why.c_str(), GoesOn());
            leftOut_.insert(identity);
            failedWrites_.insert(identity);
            continue;
        }
        if (!device->IsOpen()) {
            const device::IoResult opened = device->Open();
            if (!opened.Ok()) {
                ReportOpenFailure(*device, opened, err_);
                // There, but not to be opened (refused, or another device answers): as set counts it.
                refusedOpen_ = refusedOpen_ || !IsGone(opened);
                leftOut_.insert(identity);
                continue;
            }
        }
        // Opened here, or before the play (identify reads it first).
        if (std::none_of(playing_.begin(), playing_.end(), [&](const auto& entry) { return entry.first == identity; }))
            playing_.emplace_back(identity, device->Info().Node);
        ready.push_back(device);
    }
    for (device::HidDevice* device : ready) {
        // A matrix still taking earlier frames gets this one behind them, up
        // to the connection's bound: a stalled one then misses the frames
        // until it takes reports again or its time-out ends the wait. It is
        // waited for once, with the first frame it holds.
        const std::size_t unfinished = device->UnfinishedWrites();
        if (unfinished >= device::HidConnection::kMaxWritesInFlight)
            continue;
        if (const device::IoResult start = device::StartLedReport(*device, report); !start.Ok())
            Settle(*device, start, pass);
        else if (unfinished == 0)
            started.push_back(device);
    }
    // All the matrices together wait no longer than the frame's time, and
    // never longer than a send of the window does: a frame shown late (the
    // matrices' opening) leaves the next its own time.
    const auto deadline = std::min(Clock::now() + device::kSendWait, frameEnd.value_or(Clock::time_point::max()));
    for (device::HidDevice* device : started)
        Collect(*device, deadline, pass);
    for (device::HidDevice* device : targets_())
        if (!leftOut_.contains(device->Info().Key) && device->UnfinishedWrites() > 0)
            servedAny_ = true; // still on its way: the matrix is not given up
    TellFailures(pass);
}

void Player::Collect(device::HidDevice& device, Clock::time_point deadline, Pass& pass)
{
    while (!leftOut_.contains(device.Info().Key) && device.UnfinishedWrites() > 0) {
        const std::optional<device::IoResult> finished = device.FinishWriteReport(deadline);
        if (!finished)
            return;
        Settle(device, *finished, pass);
    }
}

void Player::Settle(device::HidDevice& device, const device::IoResult& result, Pass& pass)
{
    if (result.Ok()) {
        servedAny_ = true;
        reachedAny_ = true;
        return;
    }
    if (result.Errno == ECANCELED) // behind a failure already settled
        return;
    const std::string& identity = device.Info().Key;
    device.Close();
    // A handle can go stale while its device stays (Wine's do when another
    // device leaves): opened again, the identity check included, the frame
    // is tried once more. Not a matrix that took nothing in the system's
    // own time: that would pay the wait twice.
    if (pass.Report && result.Errno != ETIMEDOUT && pass.Retried.insert(identity).second && device.Open().Ok()) {
        const device::IoResult again = device::StartLedReport(device, *pass.Report);
        if (again.Ok())
            return; // collected as the others are
        Settle(device, again, pass);
        return;
    }
    device.Close();
    leftOut_.insert(identity);
    pass.Failed.push_back({identity, device.Info().Node, AccessText(result)});
}

void Player::TellFailures(Pass& pass)
{
    if (pass.Failed.empty())
        return;
    // A write fails when the matrix is pulled out: a fresh list tells which.
    devices_.Rescan();
    const std::vector<device::HidDevice*> listed = targets_();
    for (const Failure& failure : pass.Failed) {
        std::erase_if(playing_, [&](const auto& entry) { return entry.first == failure.Key; });
        if (Listed(listed, failure.Key)) {
            std::fprintf(err_, "ledsctl: %s: write failed: %s%s\n", failure.Node.c_str(), failure.Why.c_str(),
                         GoesOn());
            failedWrites_.insert(failure.Key);
        } else {
            leftOut_.erase(failure.Key);
            TellPulledOut(failure.Node, NoneLeft());
        }
    }
}

void Player::FinishWrites()
{
    Pass pass{nullptr, {}, {}};
    const auto deadline = Clock::now() + kWriteResultWait;
    for (device::HidDevice* device : targets_())
        Collect(*device, deadline, pass);
    TellFailures(pass);
}

int Player::ExitCode(bool noneLeft)
{
    // A failed write counts unless its matrix was pulled out since.
    NotePulledOut();
    if (!failedWrites_.empty())
        return kTransferFailed;
    if (refusedOpen_)
        return kCannotOpen;
    if (noneLeft) {
        if (!options_.Identifying) // its pulled-out line said it
            std::fprintf(err_, "ledsctl: no LED matrix is left to play to\n");
        return kNoDevice;
    }
    // With --wait a play may end without ever finding a matrix: as set, not done.
    if (!reachedAny_) {
        std::fprintf(err_, "ledsctl: the play reached no LED matrix\n");
        return kNoDevice;
    }
    return kDone;
}

int Player::Play(FrameSource& source)
{
    animation::PlaySchedule schedule(options_.Interval, Clock::now());
    bool noneLeft = false;
    int status = kDone;
    bool anyFrame = false;
    while (!stop_.Requested()) {
        animation::Frame frame;
        FrameSource::Next next = source.Take(frame);
        while (next == FrameSource::Next::Waiting && !stop_.Requested() && !NoneLeft()) {
            source.Await([this] { return stop_.Requested() || NoneLeft(); }, kLongestWait);
            next = source.Take(frame);
        }
        if (next == FrameSource::Next::Waiting && NoneLeft()) {
            noneLeft = true;
            break;
        }
        if (stop_.Requested() || next == FrameSource::Next::End)
            break;
        if (next == FrameSource::Next::Refused) {
            std::fprintf(err_, "ledsctl: %s\n", source.Refusal().c_str());
            status = kUsage;
            break;
        }
        anyFrame = true;
        // A live frame is due as it arrives, but not before the one before
        // it has had its time.
        const Clock::time_point due = schedule.Take(frame, source.Live(), Clock::now());
        if (!WaitUntil(due)) {
            noneLeft = !stop_.Requested();
            break;
        }
        if (schedule.ShowAt(Clock::now(), source.MoreWaiting())) {
            Show(frame.Rows, due + frame.Hold.value_or(options_.Interval));
            schedule.Shown(Clock::now());
            if (!servedAny_ && !options_.KeepWaiting) {
                noneLeft = true;
                break;
            }
        }
    }
    figures_ = schedule.Figures();
    // The last frame has its time too, unless the play was stopped.
    if (anyFrame && !noneLeft && status == kDone && !stop_.Requested())
        noneLeft = !WaitUntil(schedule.End()) && !stop_.Requested();
    if (figures_.Skipped > 0)
        std::fprintf(err_, "ledsctl: %d frames skipped, as their time was over before they could be shown\n",
                     figures_.Skipped);
    if (options_.ClearOnExit)
        Show(animation::MatrixRows{});
    // A matrix that failed late still counts in the exit code.
    FinishWrites();
    return status != kDone ? status : ExitCode(noneLeft);
}

} // namespace ledsctl
