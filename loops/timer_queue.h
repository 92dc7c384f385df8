#pragma once

#include "loops/event_loop.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace loops {

// The timed calls of a loop that keeps them itself (the poll loop, the
// message loop): by deadline, each dropped when its timer is destroyed,
// even from inside a call, or with the queue.
class TimerQueue {
public:
    using Clock = std::chrono::steady_clock;

    std::unique_ptr<EventLoop::Timer> Add(Clock::time_point due, std::function<void()> call)
    {
        const Key key{due, next_++};
        calls_.emplace(key, std::move(call));
        return std::make_unique<Handle>(*this, key);
    }

    // Runs the calls due by `now`, one at a time from the earliest: each may
    // add or drop others.
    void RunDue(Clock::time_point now)
    {
        while (!calls_.empty() && calls_.begin()->first.first <= now) {
            auto call = std::move(calls_.begin()->second);
            calls_.erase(calls_.begin());
            call();
        }
    }

    // When the earliest call is due; nothing when none is waiting.
    std::optional<Clock::time_point> Next() const
    {
        if (calls_.empty())
            return std::nullopt;
        return calls_.begin()->first.first;
    }

    // How long a wait may last so as not to pass the earliest call, in whole
    // milliseconds rounded up; `longest` when none is waiting.
    std::chrono::milliseconds WaitAtMost(std::chrono::milliseconds longest) const
    {
        const auto next = Next();
        if (!next)
            return longest;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now());
        return std::max(std::chrono::milliseconds(0), std::min(longest, left));
    }

private:
    using Key = std::pair<Clock::time_point, int>;

    class Handle : public EventLoop::Timer {
    public:
        Handle(TimerQueue& queue, Key key) : queue_(queue), alive_(queue.alive_), key_(key) {}
        ~Handle() override
        {
            if (!alive_.expired())
                queue_.calls_.erase(key_);
        }

    private:
        TimerQueue& queue_;
        std::weak_ptr<bool> alive_;
        Key key_;
    };

    std::map<Key, std::function<void()>> calls_;
    int next_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace loops
