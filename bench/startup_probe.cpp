// Start-up probes: the program's own window, or a bare Qt window of the
// same size built with the same flags (LEDS_BARE_WINDOW). Each prints, at
// its first exposed frame, the nanoseconds since LEDS_LAUNCH_NS (the
// parent's monotonic clock when it started the probe) and its peak
// resident memory in KiB, then exits at once.

#include <QApplication>
#include <QEvent>
#include <QWidget>

#ifndef LEDS_BARE_WINDOW
#include "hid_backend.h"
#include "leds_window.h"
#include "qt_event_loop.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

class FirstFrame : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // Let the frame be drawn, then report.
            const bool handled = QObject::eventFilter(watched, event);
            static_cast<QWidget*>(watched)->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &FirstFrame::Report, Qt::QueuedConnection);
            return handled;
        }
        return false;
    }

private:
    void Report()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long nowNs = now.tv_sec * 1000000000LL + now.tv_nsec;
        const char* launch = std::getenv("LEDS_LAUNCH_NS");
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%lld %ld\n", launch ? nowNs - std::atoll(launch) : -1, usage.ru_maxrss);
        std::fflush(stdout);
        _exit(0);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
#ifdef LEDS_BARE_WINDOW
    QWidget window;
    window.setFixedSize(234, 234);
#else
    TQtEventLoop loop;
    TLedsWindow window(hid::CreatePlatformHidBackend(loop), loop);
#endif
    FirstFrame probe;
    window.installEventFilter(&probe);
    window.show();
    return app.exec();
}
