#pragma once

#include "loops/event_loop.h"

#include <chrono>
#include <functional>
#include <memory>

namespace loops {

// An event loop that its owner turns until something holds: what a program
// without a toolkit (ledsctl, the tests) needs of one.
class RunnableEventLoop : public EventLoop {
public:
    // Runs posted calls and the platform's events until `done` holds, at
    // most `wait`; returns whether it held.
    virtual bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds wait) = 0;
};

// The poll loop on Linux, the message loop on Windows.
std::unique_ptr<RunnableEventLoop> CreatePlatformEventLoop();

} // namespace loops
