/*
 * Runs posted and timed calls on one thread, woken in one of two ways. With a message-only window,
 * a posted message and a window timer bring the calls in through whichever message loop the thread
 * runs. Without one, RunUntil itself works through the queue and the timers between its waits.
 * Both ways share posted_ and timers_ and end in RunPosted and RunDue.
 */
#include "loops/message_event_loop.h"

#include <algorithm>

namespace loops {

namespace {

constexpr wchar_t kWindowClass[] = L"LedsEventLoop";
constexpr UINT kRunPosted = WM_APP + 1;
constexpr UINT_PTR kDueTimer = 1;

} // namespace

MessageEventLoop::MessageEventLoop(Wake wake)
{
    // With no window, Post only queues and ArmWindowTimer does nothing: calls run only while
    // RunUntil is turning.
    if (wake == Wake::ByRunUntil)
        return;
    user32_ = windows_common::User32Calls::Get();
    if (!user32_)
        return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &WindowProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    user32_->RegisterClassExW(&windowClass); // fails harmlessly when already registered
    window_ = user32_->CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       ::GetModuleHandleW(nullptr), nullptr);
    // WindowProcedure finds the loop through this pointer; until it is set, it reads null and runs
    // nothing.
    if (window_)
        user32_->SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MessageEventLoop::~MessageEventLoop()
{
    if (window_) {
        user32_->KillTimer(window_, kDueTimer);
        // Cleared first, so that a message handled during the destruction cannot reach this
        // object.
        user32_->SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        user32_->DestroyWindow(window_);
    }
}

void MessageEventLoop::Post(std::function<void()> call)
{
    posted_.push_back(std::move(call));
    // One wake-up message stands for everything queued until it is handled.
    if (!wakeQueued_ && window_)
        wakeQueued_ = user32_->PostMessageW(window_, kRunPosted, 0, 0) != 0;
}

void MessageEventLoop::RunPosted()
{
    // Reset before the calls run, so that a Post from one of them sends a new wake-up message.
    wakeQueued_ = false;
    // What these calls post waits for the next wake-up, as on every other
    // loop: a call is never run from inside Post().
    std::deque<std::function<void()>> now;
    now.swap(posted_);
    for (auto& call : now)
        call();
}

std::unique_ptr<EventLoop::Timer> MessageEventLoop::CallAfter(std::chrono::milliseconds delay,
                                                              std::function<void()> call)
{
    auto timer = timers_.Add(std::chrono::steady_clock::now() + delay, std::move(call));
    ArmWindowTimer();
    return timer;
}

void MessageEventLoop::ArmWindowTimer()
{
    if (!window_ || !timers_.Next())
        return;
    // USER_TIMER_MINIMUM is 10 ms: a call due sooner waits that long.
    const auto left = timers_.WaitAtMost(std::chrono::milliseconds(USER_TIMER_MAXIMUM));
    // Setting the same timer id again replaces the pending one, so a single window timer serves
    // the soonest call. With 3 ms left it is set to 10.
    user32_->SetTimer(window_, kDueTimer, static_cast<UINT>(std::max<long long>(left.count(), USER_TIMER_MINIMUM)),
                      nullptr);
}

void MessageEventLoop::RunDue()
{
    timers_.RunDue(std::chrono::steady_clock::now());
    if (window_) {
        // A window timer repeats until killed; it is armed again only if a call is still pending.
        user32_->KillTimer(window_, kDueTimer);
        ArmWindowTimer();
    }
}

// Even a `wait` of zero runs what is posted and due once and asks `done` before giving up.
bool MessageEventLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // Each turn runs what was posted before it, woken or not.
        if (!posted_.empty())
            RunPosted();
        RunDue();
        if (done())
            return true;
        // Rounded up, so that 0.4 ms left waits 1 ms instead of counting as expired.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        if (!user32_)
            user32_ = windows_common::User32Calls::Get(); // the first wait loads it
        if (!user32_)
            return false;
        const auto turnWait = timers_.WaitAtMost(left);
        // Calls posted during this turn are still queued and may have no message to wake the wait,
        // so it must not block.
        const DWORD timeout = posted_.empty() ? static_cast<DWORD>(turnWait.count()) : 0;
        user32_->MsgWaitForMultipleObjects(0, nullptr, FALSE, timeout, QS_ALLINPUT);
        MSG message;
        // Emptied completely, because the wait does not return for messages that an earlier look
        // already saw. A thread message such as WM_NULL is dispatched to no window, but it has
        // ended the wait, so `done` is asked again.
        while (user32_->PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            user32_->TranslateMessage(&message);
            user32_->DispatchMessageW(&message);
        }
    }
}

LRESULT CALLBACK MessageEventLoop::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages reach this window only once it exists, so the calls are loaded.
    const windows_common::User32Calls& user32 = *windows_common::User32Calls::Get();
    if (message == kRunPosted) {
        if (auto* self = reinterpret_cast<MessageEventLoop*>(user32.GetWindowLongPtrW(window, GWLP_USERDATA)))
            self->RunPosted();
        return 0;
    }
    if (message == WM_TIMER && wParam == kDueTimer) {
        if (auto* self = reinterpret_cast<MessageEventLoop*>(user32.GetWindowLongPtrW(window, GWLP_USERDATA)))
            self->RunDue();
        return 0;
    }
    return user32.DefWindowProcW(window, message, wParam, lParam);
}

std::unique_ptr<RunnableEventLoop> CreatePlatformEventLoop()
{
    return std::make_unique<MessageEventLoop>(MessageEventLoop::Wake::ByRunUntil);
}

} // namespace loops
