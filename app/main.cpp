#include "leds_form.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The program takes no command line: Qt sees only the program's name.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication Application(qtArgc, argv);
    TLEDs LEDs(hid::CreatePlatformHidBackend());
    LEDs.show();
    return Application.exec();
}
