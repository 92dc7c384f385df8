#pragma once

#include "animation/frame.h"

#include <array>
#include <chrono>

namespace animation {

// What a play did, for its messages and the bench.
struct PlayFigures {
    int Shown = 0;   // frames shown
    int Skipped = 0; // frames whose time was over before they could be shown, with the next one there
    // How long after its deadline each shown frame was done, in steps of
    // 100 microseconds; the last step holds all later ones.
    std::array<int, 101> Lateness{};
    std::chrono::microseconds LatestLateness{0};
    // The same when each frame's turn came: how late the clock woke the play.
    std::array<int, 101> WakeLateness{};
    std::chrono::microseconds LatestWake{0};
    // The lateness that `share` of the shown frames (0.99: 99 %) stay within.
    static std::chrono::microseconds Within(const std::array<int, 101>& steps, std::chrono::microseconds latest,
                                            double share);
    std::chrono::microseconds LatenessWithin(double share) const { return Within(Lateness, LatestLateness, share); }
};

// When the frames of a play are due, on a steady clock: a frame is due when
// the one before it has had its time, so that a long play does not drift,
// and one whose time is over before it can be shown is skipped for the next
// rather than shown late. The caller waits; the schedule only decides.
class PlaySchedule {
public:
    using Clock = std::chrono::steady_clock;

    // `interval`: how long a frame without a hold of its own stays. The
    // first frame is due at `start`.
    PlaySchedule(std::chrono::milliseconds interval, Clock::time_point start) : interval_(interval), next_(start) {}

    // `frame` comes next: when it is due. A live frame, shown as it arrives,
    // is due no earlier than `now`.
    Clock::time_point Take(const Frame& frame, bool live = false, Clock::time_point now = {});

    // Its turn came at `woke`: whether to show it. Not when its time is over
    // and `nextWaiting` (another frame is there to take its place); the
    // last one is shown even late.
    bool ShowAt(Clock::time_point woke, bool nextWaiting);

    // The frame was shown, done at `done`.
    void Shown(Clock::time_point done);

    // When the frame taken last has had its time.
    Clock::time_point End() const { return next_; }
    Clock::time_point Due() const { return due_; }
    const PlayFigures& Figures() const { return figures_; }

private:
    std::chrono::milliseconds interval_;
    Clock::time_point due_{};  // the frame taken last
    Clock::time_point next_{}; // when it has had its time
    PlayFigures figures_;
};

} // namespace animation
