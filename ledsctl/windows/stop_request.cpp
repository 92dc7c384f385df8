#include "ledsctl/stop_request.h"

#include "windows_common/lean_windows.h"

#include <atomic>

namespace ledsctl {

namespace {

// The console calls the handler on a thread of its own: it only notes the
// stop and wakes the program's thread with an empty message.
std::atomic<bool> caught{false};
std::atomic<DWORD> mainThread{0};

BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE; // closing the console or logging off: the default
    caught = true;
    // Only a loop that waits for messages has loaded user32.dll; without it
    // there is no wait to end, and the program imports none of it.
    if (HMODULE user32 = ::GetModuleHandleW(L"user32.dll"))
        if (auto post = reinterpret_cast<decltype(&::PostThreadMessageW)>(
                reinterpret_cast<void*>(::GetProcAddress(user32, "PostThreadMessageW"))))
            post(mainThread, WM_NULL, 0, 0);
    return TRUE;
}

// What a console program that does not handle Ctrl+C ends with.
constexpr UINT kControlCExit = 0xC000013AU;

} // namespace

struct StopRequest::Platform {};

StopRequest::StopRequest(loops::EventLoop&) : platform_(std::make_unique<Platform>())
{
    mainThread = ::GetCurrentThreadId();
    ::SetConsoleCtrlHandler(&OnConsoleControl, TRUE);
}

StopRequest::~StopRequest() { ::SetConsoleCtrlHandler(&OnConsoleControl, FALSE); }

bool StopRequest::Requested() const { return caught; }

void StopRequest::EndAsSignalled() { ::ExitProcess(kControlCExit); }

} // namespace ledsctl
