/*
 * Runs posted calls and descriptor callbacks from Qt's event loop, not from inside Post() or
 * WatchReadable().
 */
#include "qt/qt_event_loop.h"

#include <QSocketNotifier>
#include <QTimer>

namespace qt {

namespace {

class SocketWatch : public loops::EventLoop::Watch {
public:
    SocketWatch(int fd, std::function<void()> onReadable) : notifier_(fd, QSocketNotifier::Read)
    {
        // The notifier is both sender and context, so the callback ends with the watch.
        QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, std::move(onReadable));
    }
    bool Valid() const { return notifier_.isValid(); }

private:
    QSocketNotifier notifier_;
};

} // namespace

void QtEventLoop::Post(std::function<void()> call) { QTimer::singleShot(0, &context_, std::move(call)); }

std::unique_ptr<loops::EventLoop::Watch> QtEventLoop::WatchReadable(int fd, std::function<void()> onReadable)
{
    auto watch = std::make_unique<SocketWatch>(fd, std::move(onReadable));
    // A descriptor the notifier rejects gives null, not a watch that never fires.
    if (!watch->Valid())
        return nullptr;
    return watch;
}

} // namespace qt
