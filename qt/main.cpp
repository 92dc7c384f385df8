#include "qt/command_line.h"
#include "qt/editor_window_widget.h"
#include "qt/qt_event_loop.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    // --help and --version need no display: answered before Qt starts.
    if (const std::optional<std::string> answer = qt::InformationAsked(argc, argv)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    // Qt takes its own options (-platform, -style, -display, ...) out.
    QApplication application(argc, argv);
    const qt::StartRequest request = qt::ParseStartRequest(QCoreApplication::arguments());
    if (!request.Error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(request.Error));
        return 2;
    }
    qt::QtEventLoop loop;
    qt::EditorWindowWidget window(device::CreatePlatformHidBackend(loop), loop);
    if (!request.File.isEmpty())
        window.OpenAtStart(request.File);
    window.show();
    return application.exec();
}
