/*
 * Sets up COM and the common controls, then runs the message loop until WM_QUIT.
 */
#include "win/leds_window.h"

#include "loops/message_event_loop.h"

#include <commctrl.h>
#include <objbase.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show)
{
    // The program takes no command line. COM for the screen readers' objects.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    int status = 0;
    {
        // The inner block destroys the window, then the loop, before COM is shut down.
        loops::MessageEventLoop loop;
        win::LedsWindow window(device::CreatePlatformHidBackend(loop), loop);
        window.Show(show);
        MSG message;
        BOOL got;
        while ((got = ::GetMessageW(&message, nullptr, 0, 0)) != 0 && got != -1) {
            if (window.PreTranslate(message))
                continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        // Only WM_QUIT carries an exit code; after a GetMessageW error the status stays 0.
        if (got == 0)
            status = int(message.wParam);
    }
    ::CoUninitialize();
    return status;
}
