#pragma once

#include "ledsctl/frame_source.h"
#include "animation/orientation.h"
#include "animation/play_schedule.h"
#include "ledsctl/stop_request.h"

#include "device/device_list.h"
#include "device/matrix_link.h"
#include "loops/runnable_event_loop.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ledsctl {

// How long a command waits at most for a matrix to take its report once
// the frames are done: the system's own bound (usbhid's and the Windows
// backend's five seconds), and a margin.
inline constexpr std::chrono::seconds kWriteResultWait{6};

struct PlayOptions {
    std::chrono::milliseconds Interval{100}; // for frames without a hold of their own
    animation::Orientation Turned;
    bool ClearOnExit = false;
    bool KeepWaiting = false; // --wait: the play goes on while no matrix is there
    bool Identifying = false; // identify's blinks: the messages speak of identify
};

// Shows frames on every matrix `targets` lists, each at its deadline as
// animation::PlaySchedule keeps them. The matrices are opened once, at their
// first frame, the identity check included, and kept open until the end;
// one plugged in joins at the next frame, one pulled out or failing is left
// out with one line on `err`. Everything runs on the loop's thread; each
// wait is bounded and ends early on a stop request.
class Player {
public:
    // The matrices a frame goes to, in list order, as the list holds them now.
    using Targets = std::function<std::vector<device::HidDevice*>()>;

    // `devices` is rescanned when a write fails, to tell a matrix pulled
    // out from one that fails.
    Player(loops::RunnableEventLoop& loop, device::DeviceList& devices, Targets targets, const StopRequest& stop,
           const PlayOptions& options, std::FILE* err);
    // Closes what the play opened.
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Plays `source` until it ends, is refused, no matrix is left (unless
    // KeepWaiting) or a stop is asked for; then darkens the matrices with
    // ClearOnExit. Returns the exit code as set's: 0, 1 (no matrix left, or
    // none reached), 2 (a refused line), 3 (a matrix there could not be
    // opened), 4 (a write failed).
    int Play(FrameSource& source);

    // Writes `rows` now to every matrix, turned as the options say, and
    // waits for them all together until `frameEnd` (when the next frame is
    // due) or for device::kSendWait, whichever ends first, for none still
    // taking an earlier frame. A matrix holding
    // device::HidConnection::kMaxWritesInFlight frames gets none; what comes
    // of a write is told once it is in, by a later frame or at the end of
    // the play.
    void Show(const animation::MatrixRows& rows,
              std::optional<std::chrono::steady_clock::time_point> frameEnd = std::nullopt);

    const animation::PlayFigures& Figures() const { return figures_; }

private:
    using Clock = std::chrono::steady_clock;

    // Turns the loop until `deadline`, a stop, or no matrix left; false on
    // the last two.
    bool WaitUntil(Clock::time_point deadline);
    // True when every matrix the play could go to was pulled out (never
    // with KeepWaiting): it ends then, in the middle of a hold too.
    bool NoneLeft() const;
    void NotePulledOut();
    // One line for a matrix pulled out; `last`: no other is left to play to.
    void TellPulledOut(const std::string& node, bool last);
    // What a line about a matrix left out adds: that the play goes on.
    const char* GoesOn() const { return options_.Identifying ? "" : "; the play goes on without it"; }
    int ExitCode(bool noneLeft);

    struct Failure {
        std::string Key, Node, Why;
    };
    // One frame's writes: the report a stale handle is tried again with
    // (none once the frames are over), who was, and who failed.
    struct Pass {
        const device::LedReport* Report;
        std::set<std::string> Retried;
        std::vector<Failure> Failed;
    };
    // Takes the device's results that are in by `deadline`.
    void Collect(device::HidDevice& device, Clock::time_point deadline, Pass& pass);
    // What one result comes to: served, tried once more, or left out.
    void Settle(device::HidDevice& device, const device::IoResult& result, Pass& pass);
    // One line for each failure of the pass, or for a matrix pulled out.
    void TellFailures(Pass& pass);
    // Waits, at most kWriteResultWait, for what is still in flight.
    void FinishWrites();

    loops::RunnableEventLoop& loop_;
    device::DeviceList& devices_;
    Targets targets_;
    const StopRequest& stop_;
    PlayOptions options_;
    std::FILE* err_;
    animation::PlayFigures figures_;

    // By the entries' Key: the matrices written to, with their
    // nodes, and those left out after a failure, for as long as they are listed.
    std::vector<std::pair<std::string, std::string>> playing_;
    std::set<std::string> leftOut_;
    std::set<std::string> failedWrites_;
    bool refusedOpen_ = false;
    bool servedAny_ = false;  // the last Show reached a matrix
    bool reachedAny_ = false; // a Show of the play reached a matrix
};

} // namespace ledsctl
