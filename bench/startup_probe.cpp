// Start-up probes, built with the same flags, each measured the same way:
// the program's own window, or one of its references (LEDS_PROBE_KIND):
//   1  a bare 234 x 234 window titled "LEDs"
//   2  the same with one text label
//   3  a plain Qt version of the same window: 64 checkable tool buttons,
//      8 line edits of at most 2 characters showing "00", 3 push buttons,
//      in a main window with the program's menu bar (the same menus, items
//      and keys, doing nothing)
// Each prints, at its first exposed frame, the nanoseconds since
// LEDS_LAUNCH_NS (the parent's monotonic clock when it started the probe)
// and its peak resident memory so far (VmHWM, KiB), then exits at once.
// The program's own probe given a FILE opens it as `leds FILE` does and
// reports at the first frame drawn once the file is the work.

#include <QApplication>
#include <QEvent>
#include <QWidget>

#if LEDS_PROBE_KIND == 0
#include "device/hid_backend.h"
#include "qt/editor_window_widget.h"
#include "qt/qt_event_loop.h"
#else
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#endif

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

// The process's own peak, from the kernel: getrusage() after exec would
// still report the parent's.
long PeakResidentKiB()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kib = std::atol(line + 6);
    std::fclose(status);
    return kib;
}

class FirstFrame : public QObject {
public:
    // What must hold before a frame counts.
    std::function<bool()> Ready = [] { return true; };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && Ready()) {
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
        std::printf("%lld %ld\n", launch ? nowNs - std::atoll(launch) : -1, PeakResidentKiB());
        std::fflush(stdout);
        _exit(0);
    }
};

#if LEDS_PROBE_KIND == 3
// What a straightforward implementer writes with Qt's stock widgets.
void FillPlainWindow(QWidget& window)
{
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            auto* led = new QToolButton(&window);
            led->setCheckable(true);
            led->setGeometry(8 + c * 24, 8 + r * 24, 24, 24);
        }
        auto* field = new QLineEdit(QStringLiteral("00"), &window);
        field->setMaxLength(2);
        field->setGeometry(204, 8 + r * 24, 25, 21);
    }
    const char* labels[] = {"Clear All", "Set All", "Read"};
    for (int i = 0; i < 3; ++i)
        (new QPushButton(QString::fromLatin1(labels[i]), &window))->setGeometry(8 + i * 66, 200, 49, 25);
}

// The program's menu bar, as stock actions with the same texts and keys.
void AddMenus(QMainWindow& window)
{
    struct Item {
        const char* Text;
        QKeySequence Keys;
    };
    const auto add = [](QMenu* menu, std::initializer_list<Item> items) {
        for (const Item& item : items)
            menu->addAction(QString::fromLatin1(item.Text))->setShortcut(item.Keys);
    };
    add(window.menuBar()->addMenu(QStringLiteral("&File")),
        {{"&New", QKeySequence::New},
         {"&Open...", QKeySequence::Open},
         {"&Save", QKeySequence::Save},
         {"Save &As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
         {"&Import picture...", {}},
         {"&Export...", QKeySequence(Qt::CTRL | Qt::Key_E)},
         {"&Quit", QKeySequence::Quit}});
    QMenu* edit = window.menuBar()->addMenu(QStringLiteral("&Edit"));
    add(edit, {{"&Undo", QKeySequence::Undo},
               {"&Redo", QKeySequence::Redo},
               {"&Copy", QKeySequence::Copy},
               {"&Paste", QKeySequence::Paste}});
    for (QMenu* into : {edit, edit->addMenu(QStringLiteral("On e&very frame"))})
        add(into, {{"&Invert", QKeySequence(Qt::CTRL | Qt::Key_I)},
                   {"Shift &up", QKeySequence(Qt::ALT | Qt::Key_Up)},
                   {"Shift &down", QKeySequence(Qt::ALT | Qt::Key_Down)},
                   {"Shift &left", QKeySequence(Qt::ALT | Qt::Key_Left)},
                   {"Shift &right", QKeySequence(Qt::ALT | Qt::Key_Right)},
                   {"R&otate left", QKeySequence(Qt::CTRL | Qt::Key_L)},
                   {"Ro&tate right", QKeySequence(Qt::CTRL | Qt::Key_R)},
                   {"&Flip left-right", QKeySequence(Qt::CTRL | Qt::Key_H)},
                   {"Flip top-&bottom", QKeySequence(Qt::CTRL | Qt::Key_J)}});
    add(window.menuBar()->addMenu(QStringLiteral("F&rames")),
        {{"&New frame", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
         {"&Duplicate", QKeySequence(Qt::CTRL | Qt::Key_D)},
         {"De&lete", QKeySequence(Qt::ALT | Qt::Key_Delete)},
         {"Move &earlier", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageUp)},
         {"Move la&ter", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageDown)},
         {"&Previous", QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
         {"Ne&xt", QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
         {"&Hold time...", QKeySequence(Qt::CTRL | Qt::Key_T)},
         {"Pl&ay", QKeySequence(Qt::Key_F5)},
         {"L&oop", {}},
         {"&Show frames", {}}});
    add(window.menuBar()->addMenu(QStringLiteral("&Help")),
        {{"&Keyboard shortcuts", QKeySequence::HelpContents}, {"&About LEDs", {}}});
}
#endif

} // namespace

int main(int argc, char* argv[])
{
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
#if LEDS_PROBE_KIND == 0
    qt::QtEventLoop loop;
    qt::EditorWindowWidget window(device::CreatePlatformHidBackend(loop), loop);
#elif LEDS_PROBE_KIND == 3
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("LEDs"));
    auto* form = new QWidget(&window);
    form->setFixedSize(234, 234);
    FillPlainWindow(*form);
    window.setCentralWidget(form);
    AddMenus(window);
#else
    QWidget window;
    window.setWindowTitle(QStringLiteral("LEDs"));
    window.setFixedSize(234, 234);
#if LEDS_PROBE_KIND == 2
    new QLabel(QStringLiteral("LEDs"), &window);
#endif
#endif
    FirstFrame probe;
#if LEDS_PROBE_KIND == 0
    if (argc > 1) {
        window.OpenAtStart(QString::fromLocal8Bit(argv[1]));
        // The file is the work once the document holds more than the one
        // blank frame it starts with; any widget's paint then counts.
        probe.Ready = [&window] { return window.Editor().Document().Count() > 1; };
        app.installEventFilter(&probe);
    } else {
        window.installEventFilter(&probe);
    }
#else
    window.installEventFilter(&probe);
#endif
    window.show();
    return app.exec();
}
