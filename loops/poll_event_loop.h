#pragma once

#include "loops/runnable_event_loop.h"
#include "loops/timer_queue.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace loops {

// The device layer's event loop for a program without a toolkit: poll(2)
// over the watched descriptors, and the posted and timed calls between.
class PollEventLoop : public RunnableEventLoop {
public:
    PollEventLoop();
    ~PollEventLoop() override;

    void Post(std::function<void()> call) override;
    std::unique_ptr<Watch> WatchReadable(int fd, std::function<void()> onReadable) override;
    std::unique_ptr<Timer> CallAfter(std::chrono::milliseconds delay, std::function<void()> call) override;

    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds wait) override;

private:
    class PollWatch;

    std::deque<std::function<void()>> posted_;
    // Watches by a number of their own, so one removed during a turn is skipped.
    std::map<int, std::pair<int, std::function<void()>>> watches_;
    int nextWatch_ = 0;
    TimerQueue timers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace loops
