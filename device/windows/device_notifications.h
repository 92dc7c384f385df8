#pragma once

#include "loops/event_loop.h"
#include "windows_common/user32_calls.h"
#include "device/windows/windows_headers.h"

#include <functional>

namespace device::windows_hid {

// Tells of HID interfaces arriving and leaving. A message-only window
// registered for the HID interface class gets the system's notices (an
// unregistered window would get none); each queues `onChange` on the event
// loop, so the rescan runs after the notice is handled. Needs the thread's
// messages to be dispatched, as every Windows event loop does.
class DeviceNotifications {
public:
    DeviceNotifications(const GUID& interfaceClass, loops::EventLoop& loop, std::function<void()> onChange);
    ~DeviceNotifications();
    DeviceNotifications(const DeviceNotifications&) = delete;
    DeviceNotifications& operator=(const DeviceNotifications&) = delete;

    bool Active() const { return registration_ != nullptr; }

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    loops::EventLoop& loop_;
    std::function<void()> onChange_;
    const windows_common::User32Calls* user32_;
    HWND window_ = nullptr;
    HDEVNOTIFY registration_ = nullptr;
};

} // namespace device::windows_hid
