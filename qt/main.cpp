#include "qt/leds_widget.h"
#include "qt/qt_event_loop.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The program takes no command line: Qt sees only the program's name.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication Application(qtArgc, argv);
    qt::QtEventLoop Loop;
    qt::LedsWidget LEDs(device::CreatePlatformHidBackend(Loop), Loop);
    LEDs.show();
    return Application.exec();
}
