#pragma once

#include "loops/event_loop.h"

#include <QObject>

namespace qt {

// The device layer's event loop on Qt's: posted calls through a zero timer,
// watched descriptors through socket notifiers.
class QtEventLoop : public loops::EventLoop {
public:
    void Post(std::function<void()> call) override;
    std::unique_ptr<Watch> WatchReadable(int fd, std::function<void()> onReadable) override;

private:
    QObject context_; // posted calls die with the loop
};

} // namespace qt
