#include "message_event_loop.h"

namespace loops {

namespace {

constexpr wchar_t kWindowClass[] = L"LedsEventLoop";
constexpr UINT kRunPosted = WM_APP + 1;

} // namespace

MessageEventLoop::MessageEventLoop()
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &WindowProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassExW(&windowClass); // fails harmlessly when already registered
    window_ = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MessageEventLoop::~MessageEventLoop()
{
    if (window_) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        ::DestroyWindow(window_);
    }
}

void MessageEventLoop::Post(std::function<void()> call)
{
    posted_.push_back(std::move(call));
    // One wake-up message stands for everything queued until it is handled.
    if (!wakeQueued_ && window_)
        wakeQueued_ = ::PostMessageW(window_, kRunPosted, 0, 0) != 0;
}

void MessageEventLoop::RunPosted()
{
    wakeQueued_ = false;
    // What these calls post waits for the next wake-up, as on every other
    // loop: a call is never run from inside Post().
    std::deque<std::function<void()>> now;
    now.swap(posted_);
    for (auto& call : now)
        call();
}

bool MessageEventLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!done()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()), QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    return true;
}

LRESULT CALLBACK MessageEventLoop::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kRunPosted) {
        if (auto* self = reinterpret_cast<MessageEventLoop*>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
            self->RunPosted();
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

std::unique_ptr<RunnableEventLoop> CreatePlatformEventLoop() { return std::make_unique<MessageEventLoop>(); }

} // namespace loops
