#pragma once

#include "loops/event_loop.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>

// An event loop that the test turns by hand: posted calls wait until
// RunPending(), as they wait for the real loop's next turn, and timed calls
// until the test moves the loop's clock past their time with Advance().
class ManualEventLoop : public loops::EventLoop {
public:
    void Post(std::function<void()> call) override { posted_.push_back(std::move(call)); }
    std::unique_ptr<Watch> WatchReadable(int, std::function<void()>) override { return nullptr; }

    std::unique_ptr<Timer> CallAfter(std::chrono::milliseconds delay, std::function<void()> call) override
    {
        const Key key{now_ + delay, next_++};
        timers_.emplace(key, std::move(call));
        return std::make_unique<ManualTimer>(*this, key);
    }

    // Runs what was posted, and what that posts in turn.
    void RunPending()
    {
        while (!posted_.empty()) {
            auto call = std::move(posted_.front());
            posted_.pop_front();
            call();
        }
    }

    // Moves the clock on by `by`, running each timed call at its time, in
    // order, with what is posted meanwhile.
    void Advance(std::chrono::milliseconds by)
    {
        const auto until = now_ + by;
        RunPending();
        while (!timers_.empty() && timers_.begin()->first.first <= until) {
            now_ = timers_.begin()->first.first;
            auto call = std::move(timers_.begin()->second);
            timers_.erase(timers_.begin());
            call();
            RunPending();
        }
        now_ = until;
    }

    // The loop's clock starts at the clock's epoch and moves only by Advance().
    std::chrono::steady_clock::time_point Now() const override { return std::chrono::steady_clock::time_point(now_); }
    std::size_t PendingTimers() const { return timers_.size(); }

private:
    using Key = std::pair<std::chrono::milliseconds, int>;
    class ManualTimer : public Timer {
    public:
        ManualTimer(ManualEventLoop& loop, Key key) : loop_(loop), key_(key) {}
        ~ManualTimer() override { loop_.timers_.erase(key_); }

    private:
        ManualEventLoop& loop_;
        Key key_;
    };

    std::deque<std::function<void()>> posted_;
    std::map<Key, std::function<void()>> timers_;
    std::chrono::milliseconds now_{0};
    int next_ = 0;
};
