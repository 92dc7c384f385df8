#pragma once

#include "loops/event_loop.h"

#include <QObject>

namespace qt {

// The core's event loop on Qt's: posted calls through a zero timer,
// watched descriptors through socket notifiers, timed calls through precise
// timers.
class QtEventLoop : public loops::EventLoop {
public:
    void Post(std::function<void()> call) override;
    std::unique_ptr<Watch> WatchReadable(int fd, std::function<void()> onReadable) override;
    std::unique_ptr<Timer> CallAfter(std::chrono::milliseconds delay, std::function<void()> call) override;

private:
    QObject context_; // posted calls die with the loop
};

} // namespace qt
