#pragma once

#include "loops/runnable_event_loop.h"
#include "loops/timer_queue.h"

#include <chrono>
#include <deque>
#include <functional>

#include "windows_common/lean_windows.h"
#include "windows_common/user32_calls.h"

namespace loops {

// The device layer's event loop over the thread's Windows message queue.
class MessageEventLoop : public RunnableEventLoop {
public:
    enum class Wake {
        // Posted calls run when a message to a window of the loop's own is
        // dispatched, which every message loop does, a dialog's or a
        // menu's included: for a program with windows.
        ByMessage,
        // Posted calls wait for RunUntil, which runs them at each turn: for
        // a command, which then loads no user32 until it waits.
        ByRunUntil,
    };

    explicit MessageEventLoop(Wake wake = Wake::ByMessage);
    ~MessageEventLoop() override;
    MessageEventLoop(const MessageEventLoop&) = delete;
    MessageEventLoop& operator=(const MessageEventLoop&) = delete;

    void Post(std::function<void()> call) override;
    // Windows has no descriptors to watch: its notices come as messages.
    std::unique_ptr<Watch> WatchReadable(int, std::function<void()>) override { return nullptr; }

    // Timed calls run from the loop's window's WM_TIMER (ByMessage) or from
    // RunUntil's waits (ByRunUntil).
    std::unique_ptr<Timer> CallAfter(std::chrono::milliseconds delay, std::function<void()> call) override;

    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds wait) override;

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RunPosted();
    // Runs the timed calls that are due, and sets the window's timer for the next.
    void RunDue();
    void ArmWindowTimer();

    const windows_common::User32Calls* user32_ = nullptr;
    HWND window_ = nullptr;
    std::deque<std::function<void()>> posted_;
    bool wakeQueued_ = false;
    TimerQueue timers_;
};

} // namespace loops
