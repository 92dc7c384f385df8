#pragma once

#include "runnable_event_loop.h"

#include <chrono>
#include <deque>
#include <functional>

#include "lean_windows.h"

namespace loops {

// The device layer's event loop over the thread's Windows message queue:
// posted calls run when a message to a window of its own is dispatched,
// which every message loop does, a dialog's or a menu's included.
class MessageEventLoop : public RunnableEventLoop {
public:
    MessageEventLoop();
    ~MessageEventLoop() override;
    MessageEventLoop(const MessageEventLoop&) = delete;
    MessageEventLoop& operator=(const MessageEventLoop&) = delete;

    void Post(std::function<void()> call) override;
    // Windows has no descriptors to watch: its notices come as messages.
    std::unique_ptr<Watch> WatchReadable(int, std::function<void()>) override { return nullptr; }

    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds wait) override;

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RunPosted();

    HWND window_ = nullptr;
    std::deque<std::function<void()>> posted_;
    bool wakeQueued_ = false;
};

} // namespace loops
