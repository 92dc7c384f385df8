#pragma once

#include "windows_common/lean_windows.h"

namespace windows_common {

// The functions of user32.dll that the event loop and the device notices
// call. Loaded at run time from the system folder on first use, so that a
// command that never waits for a message neither imports nor loads
// user32.dll, the display driver and the theme library behind it.
struct User32Calls {
    decltype(&::RegisterClassExW) RegisterClassExW = nullptr;
    decltype(&::CreateWindowExW) CreateWindowExW = nullptr;
    decltype(&::DestroyWindow) DestroyWindow = nullptr;
    decltype(&::DefWindowProcW) DefWindowProcW = nullptr;
    decltype(&::SetWindowLongPtrW) SetWindowLongPtrW = nullptr;
    decltype(&::GetWindowLongPtrW) GetWindowLongPtrW = nullptr;
    decltype(&::PostMessageW) PostMessageW = nullptr;
    decltype(&::PeekMessageW) PeekMessageW = nullptr;
    decltype(&::TranslateMessage) TranslateMessage = nullptr;
    decltype(&::DispatchMessageW) DispatchMessageW = nullptr;
    decltype(&::MsgWaitForMultipleObjects) MsgWaitForMultipleObjects = nullptr;
    decltype(&::RegisterDeviceNotificationW) RegisterDeviceNotificationW = nullptr;
    decltype(&::UnregisterDeviceNotification) UnregisterDeviceNotification = nullptr;
    decltype(&::SetTimer) SetTimer = nullptr;
    decltype(&::KillTimer) KillTimer = nullptr;

    // Loaded once and kept for the life of the process; null when the
    // library or any function is missing.
    static const User32Calls* Get();
};

} // namespace windows_common
