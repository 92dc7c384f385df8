/*
 * Turns on one thread: RunUntil runs the posted calls, then the timed calls that are due, asks
 * `done`, and only then sleeps in poll until a descriptor is ready, a timer falls due or the wait
 * ends. Watches and timers are handles whose destruction takes their call out. Nothing here locks
 * or wakes a sleeping poll, so calls are to be posted from the loop's own thread.
 */
#include "loops/poll_event_loop.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <vector>

namespace loops {

class PollEventLoop::PollWatch : public Watch {
public:
    PollWatch(PollEventLoop& loop, int id) : loop_(loop), alive_(loop.alive_), id_(id) {}
    ~PollWatch() override
    {
        // A watch may outlive its loop: alive_ has then expired, and loop_ must not be touched.
        if (!alive_.expired())
            loop_.watches_.erase(id_);
    }

private:
    PollEventLoop& loop_;
    std::weak_ptr<bool> alive_;
    int id_;
};

PollEventLoop::PollEventLoop() = default;
PollEventLoop::~PollEventLoop() = default;

void PollEventLoop::Post(std::function<void()> call) { posted_.push_back(std::move(call)); }

std::unique_ptr<EventLoop::Watch> PollEventLoop::WatchReadable(int fd, std::function<void()> onReadable)
{
    const int id = nextWatch_++;
    watches_[id] = {fd, std::move(onReadable)};
    return std::make_unique<PollWatch>(*this, id);
}

std::unique_ptr<EventLoop::Timer> PollEventLoop::CallAfter(std::chrono::milliseconds delay, std::function<void()> call)
{
    return timers_.Add(std::chrono::steady_clock::now() + delay, std::move(call));
}

bool PollEventLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // What the calls post waits for the next turn.
        std::deque<std::function<void()>> now;
        now.swap(posted_);
        for (auto& call : now)
            call();
        timers_.RunDue(std::chrono::steady_clock::now());
        if (done())
            return true;

        // Rounded up: 0.4 ms left, cut to 0, would end the wait before its deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        const auto turnWait = timers_.WaitAtMost(left);
        std::vector<pollfd> fds;
        std::vector<int> ids;
        for (const auto& [id, watch] : watches_) {
            fds.push_back({watch.first, POLLIN, 0});
            ids.push_back(id);
        }
        // A call posted during this turn makes poll return at once, so that it runs on the next
        // turn without delay.
        const int timeout = posted_.empty() ? static_cast<int>(turnWait.count()) : 0;
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        // A signal is no failure: `ready` is then -1, no watch is looked at, and the next turn
        // begins.
        if (ready < 0 && errno != EINTR)
            return done();
        for (std::size_t i = 0; ready > 0 && i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLERR | POLLHUP)))
                continue;
            auto it = watches_.find(ids[i]);
            if (it != watches_.end()) {
                auto onReadable = it->second.second; // the call may remove its own watch
                onReadable();
            }
        }
    }
}

std::unique_ptr<RunnableEventLoop> CreatePlatformEventLoop() { return std::make_unique<PollEventLoop>(); }

} // namespace loops
