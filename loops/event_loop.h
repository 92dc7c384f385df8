#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace loops {

// What the device layer needs of the program's event loop, which each
// front-end provides: the Qt window with its own loop, the Windows window
// with its message loop, ledsctl with the poll loop (Linux) or the message
// loop (Windows). Everything runs on the
// loop's one thread.
class EventLoop {
public:
    // Keeps a descriptor watched for as long as it lives.
    class Watch {
    public:
        virtual ~Watch() = default;
    };

    virtual ~EventLoop() = default;

    // Runs `call` once, from the loop, after the current event is handled;
    // never from inside Post().
    virtual void Post(std::function<void()> call) = 0;

    // Runs `onReadable` from the loop whenever `fd` can be read, until the
    // watch is destroyed. Null where the loop cannot watch descriptors.
    virtual std::unique_ptr<Watch> WatchReadable(int fd, std::function<void()> onReadable) = 0;

    // Keeps a timed call pending for as long as it lives.
    class Timer {
    public:
        virtual ~Timer() = default;
    };

    // The clock the loop's timed calls keep.
    virtual std::chrono::steady_clock::time_point Now() const { return std::chrono::steady_clock::now(); }

    // Runs `call` once from the loop when `delay` has passed on Now(), to
    // the millisecond, unless the timer is destroyed first; never from
    // inside CallAfter(). Null where the loop cannot time calls.
    virtual std::unique_ptr<Timer> CallAfter(std::chrono::milliseconds delay, std::function<void()> call)
    {
        (void)delay;
        (void)call;
        return nullptr;
    }
};

} // namespace loops
