#include "qt/qt_event_loop.h"

#include <QPointer>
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

// A precise timer, as a play's frames need their millisecond. The caller
// may drop it from inside its own call: the QTimer then goes only once the
// loop is back, or with the event loop.
class SingleShot : public loops::EventLoop::Timer {
public:
    SingleShot(QObject* context, std::chrono::milliseconds delay, std::function<void()> call)
        : timer_(new QTimer(context))
    {
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, timer_, std::move(call));
        timer_->start(delay);
    }
    ~SingleShot() override
    {
        if (!timer_)
            return; // gone with the loop
        timer_->stop();
        timer_->disconnect();
        timer_->deleteLater();
    }

private:
    QPointer<QTimer> timer_;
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

std::unique_ptr<loops::EventLoop::Timer> QtEventLoop::CallAfter(std::chrono::milliseconds delay,
                                                                std::function<void()> call)
{
    return std::make_unique<SingleShot>(&context_, delay, std::move(call));
}

} // namespace qt
