#pragma once

#include "loops/event_loop.h"

#include <deque>
#include <functional>

// An event loop that the test turns by hand: posted calls wait until
// RunPending(), as they wait for the real loop's next turn.
class ManualEventLoop : public loops::EventLoop {
public:
    void Post(std::function<void()> call) override { posted_.push_back(std::move(call)); }
    std::unique_ptr<Watch> WatchReadable(int, std::function<void()>) override { return nullptr; }

    // Runs what was posted, and what that posts in turn.
    void RunPending()
    {
        while (!posted_.empty()) {
            auto call = std::move(posted_.front());
            posted_.pop_front();
            call();
        }
    }

private:
    std::deque<std::function<void()>> posted_;
};
