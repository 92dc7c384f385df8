/*
 * Paces frames against a clock and measures how late they are. Take fixes a frame's slot in due_
 * and next_, ShowAt drops or admits it on waking, and Shown records its completion. Both later
 * calls read the slot of the latest Take, so they must precede the next one.
 */
#include "animation/play_schedule.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace animation {

namespace {

void Note(PlaySchedule::Clock::duration late, std::array<int, 101>& steps, std::chrono::microseconds& latest)
{
    const auto us = std::max(std::chrono::duration_cast<std::chrono::microseconds>(late), std::chrono::microseconds(0));
    // Steps are 100 us wide and the last takes everything from 10 ms up: 250 us lands in step 2,
    // 12000 us in step 100.
    const std::size_t step = std::min<std::size_t>(static_cast<std::size_t>(us.count() / 100), steps.size() - 1);
    ++steps[step];
    latest = std::max(latest, us);
}

} // namespace

std::chrono::microseconds PlayFigures::Within(const std::array<int, 101>& steps, std::chrono::microseconds latest,
                                              double share)
{
    const int total = std::accumulate(steps.begin(), steps.end(), 0);
    int counted = 0;
    for (std::size_t step = 0; step < steps.size(); ++step) {
        counted += steps[step];
        // Answers with the step's upper edge, capped at latest; the last step has no edge, so
        // latest stands in.
        if (counted >= share * total)
            return step + 1 == steps.size() ? latest : std::min(latest, std::chrono::microseconds(100 * (step + 1)));
    }
    return latest;
}

PlaySchedule::Clock::time_point PlaySchedule::Take(const Frame& frame, bool live, Clock::time_point now)
{
    // Without live, slots follow from the holds alone, so one late frame does not delay the rest.
    due_ = live ? std::max(next_, now) : next_;
    next_ = due_ + frame.Hold.value_or(interval_);
    return due_;
}

bool PlaySchedule::ShowAt(Clock::time_point woke, bool nextWaiting)
{
    // A frame whose whole slot has passed is still shown when no other waits.
    if (woke >= next_ && nextWaiting) {
        ++figures_.Skipped;
        return false;
    }
    Note(woke - due_, figures_.WakeLateness, figures_.LatestWake);
    return true;
}

void PlaySchedule::Shown(Clock::time_point done)
{
    Note(done - due_, figures_.Lateness, figures_.LatestLateness);
    ++figures_.Shown;
}

} // namespace animation
