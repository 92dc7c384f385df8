/*
 * Turns the command line into a request, answers help, version and refused arguments with a
 * message and an exit code, and otherwise runs one LEDs window until its message loop ends. COM
 * and the common controls are set up before the window is made. Each message is offered to the
 * window's PreTranslate first, and is translated and dispatched only if left unused.
 */
#include "win/command_line.h"
#include "win/leds_window.h"

#include "loops/message_event_loop.h"

#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show)
{
    // The command line as Windows split it, in UTF-16.
    const std::vector<std::wstring> arguments(__wargv + (__argc > 0 ? 1 : 0), __wargv + __argc);
    const win::StartRequest request = win::ReadCommandLine(arguments);
    switch (request.What) {
    case win::StartRequest::Action::Help:
        win::Tell(win::HelpText(), false);
        return 0;
    case win::StartRequest::Action::Version:
        win::Tell(win::VersionText(), false);
        return 0;
    case win::StartRequest::Action::Refuse:
        win::Tell(request.Why + L"\n", true);
        return 2;
    case win::StartRequest::Action::Run:
        break;
    }
    // COM for the screen readers' objects.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    // The inner block destroys the window, then the loop it was given, before CoUninitialize runs.
    int status = 0;
    {
        loops::MessageEventLoop loop;
        win::LedsWindow window(device::CreatePlatformHidBackend(loop), loop);
        if (!request.File.empty())
            window.OpenAtStart(request.File);
        window.Show(show);
        MSG message;
        BOOL got;
        // GetMessageW gives 0 for WM_QUIT and -1 on failure, so a plain truth test would keep
        // looping on an error.
        while ((got = ::GetMessageW(&message, nullptr, 0, 0)) != 0 && got != -1) {
            if (window.PreTranslate(message))
                continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        if (got == 0)
            status = int(message.wParam);
    }
    ::CoUninitialize();
    return status;
}
