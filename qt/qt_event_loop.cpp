#include "qt/qt_event_loop.h"

#include <QSocketNotifier>
#include <QTimer>

namespace {

class SocketWatch : public hid::EventLoop::Watch {
public:
    SocketWatch(int fd, std::function<void()> onReadable) : notifier_(fd, QSocketNotifier::Read)
    {
        QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, std::move(onReadable));
    }
    bool Valid() const { return notifier_.isValid(); }

private:
    QSocketNotifier notifier_;
};

} // namespace

void TQtEventLoop::Post(std::function<void()> call) { QTimer::singleShot(0, &context_, std::move(call)); }

std::unique_ptr<hid::EventLoop::Watch> TQtEventLoop::WatchReadable(int fd, std::function<void()> onReadable)
{
    auto watch = std::make_unique<SocketWatch>(fd, std::move(onReadable));
    if (!watch->Valid())
        return nullptr;
    return watch;
}
