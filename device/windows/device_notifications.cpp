/*
 * Turns the system's device arrival and removal notices into a callback on the event loop. The
 * constructor makes a message-only window, ties the object to it and then registers it for one
 * interface class; the window procedure finds the object again through the window's user data and
 * posts the callback. A step that fails leaves the later handles null, so the destructor undoes
 * only what was done.
 */
#include "device/windows/device_notifications.h"

namespace device::windows_hid {

namespace {

constexpr wchar_t kWindowClass[] = L"LedsDeviceNotifications";

void RegisterWindowClass(const windows_common::User32Calls& user32, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    user32.RegisterClassExW(&windowClass); // fails harmlessly when already registered
}

} // namespace

DeviceNotifications::DeviceNotifications(const GUID& interfaceClass, loops::EventLoop& loop,
                                         std::function<void()> onChange)
    : loop_(loop), onChange_(std::move(onChange)), user32_(windows_common::User32Calls::Get())
{
    if (!user32_)
        return;
    RegisterWindowClass(*user32_, &WindowProcedure);
    window_ = user32_->CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       ::GetModuleHandleW(nullptr), nullptr);
    if (!window_)
        return;
    // The procedure is static, so the window carries the object's address; it is stored before
    // registration so that the first notice already finds it.
    user32_->SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = interfaceClass;
    registration_ = user32_->RegisterDeviceNotificationW(window_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

DeviceNotifications::~DeviceNotifications()
{
    if (registration_)
        user32_->UnregisterDeviceNotification(registration_);
    if (window_) {
        // Cleared first, because DestroyWindow sends messages to the procedure while this object
        // is being destroyed.
        user32_->SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        user32_->DestroyWindow(window_);
    }
}

LRESULT CALLBACK DeviceNotifications::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages reach this window only once it exists, so the calls are loaded.
    const windows_common::User32Calls& user32 = *windows_common::User32Calls::Get();
    // Other WM_DEVICECHANGE events go to the default procedure and queue nothing.
    if (message == WM_DEVICECHANGE && (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE)) {
        auto* self = reinterpret_cast<DeviceNotifications*>(user32.GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && self->onChange_)
            self->loop_.Post(self->onChange_);
        return TRUE;
    }
    return user32.DefWindowProcW(window, message, wParam, lParam);
}

} // namespace device::windows_hid
