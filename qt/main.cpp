#include "qt/leds_widget.h"
#include "qt/qt_event_loop.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The program takes no command line: Qt sees only the program's name.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    qt::QtEventLoop loop;
    qt::LedsWidget window(device::CreatePlatformHidBackend(loop), loop);
    window.show();
    return application.exec();
}
