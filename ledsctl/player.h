#pragma once

#include "ledsctl/frame_source.h"
#include "animation/orientation.h"
#include "animation/play_schedule.h"
#include "ledsctl/stop_request.h"

#include "device/device_list.h"
#include "loops/runnable_event_loop.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ledsctl {

struct PlayOptions {
    std::chrono::milliseconds Interval{100}; // for frames without a hold of their own
    animation::Orientation Turned;
    bool ClearOnExit = false;
    bool KeepWaiting = false; // --wait: the play goes on while no matrix is there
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
    // ClearOnExit. Returns the exit code as set's: 0, 1 (no matrix left),
    // 2 (a refused line), 3 (a matrix refused to open), 4 (a write failed).
    int Play(FrameSource& source);

    // Writes `rows` now to every matrix, turned as the options say.
    void Show(const animation::MatrixRows& rows);

    const animation::PlayFigures& Figures() const { return figures_; }

private:
    using Clock = std::chrono::steady_clock;

    // Turns the loop until `deadline` or a stop; false on a stop.
    bool WaitUntil(Clock::time_point deadline);
    void NotePulledOut();
    int ExitCode(bool noneLeft);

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
    bool servedAny_ = false; // the last Show reached a matrix
};

} // namespace ledsctl
