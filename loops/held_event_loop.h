#pragma once

#include "loops/event_loop.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

namespace loops {

// Stands in for an event loop and holds what is posted to it until
// Release(), then hands that to the loop beneath in order and posts straight
// through from then on. Watches and timed calls pass straight through. A window holds its
// device list's start this way until its first frame is painted.
class HeldEventLoop : public EventLoop {
public:
    explicit HeldEventLoop(EventLoop& loop) : loop_(loop) {}

    void Post(std::function<void()> call) override
    {
        if (released_)
            loop_.Post(std::move(call));
        else
            held_.push_back(std::move(call));
    }

    std::unique_ptr<Watch> WatchReadable(int fd, std::function<void()> onReadable) override
    {
        return loop_.WatchReadable(fd, std::move(onReadable));
    }

    // Timed calls are for after the first frame anyway: straight through.
    std::chrono::steady_clock::time_point Now() const override { return loop_.Now(); }
    std::unique_ptr<Timer> CallAfter(std::chrono::milliseconds delay, std::function<void()> call) override
    {
        return loop_.CallAfter(delay, std::move(call));
    }

    // The held calls run on the loop's next turn, never from in here.
    void Release()
    {
        if (released_)
            return;
        released_ = true;
        for (auto& call : held_)
            loop_.Post(std::move(call));
        held_.clear();
    }

    // Runs the held calls here and now, in order, for a caller that needs
    // them done before what it handles next; releases as Release() does.
    void RunHeldNow()
    {
        released_ = true;
        std::deque<std::function<void()>> now;
        now.swap(held_);
        for (auto& call : now)
            call();
    }

    bool Released() const { return released_; }

private:
    EventLoop& loop_;
    std::deque<std::function<void()>> held_;
    bool released_ = false;
};

} // namespace loops
