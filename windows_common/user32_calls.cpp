/*
 * Fills one table of user32.dll function pointers and hands it out only when complete. The first
 * call to Get does the loading; later calls reuse its result, success or failure, without trying
 * again.
 */
#include "windows_common/user32_calls.h"

#include "windows_common/system_library.h"

namespace windows_common {

namespace {

bool Load(User32Calls& calls)
{
    HMODULE user32 = LoadSystemLibrary(L"user32.dll");
    // The chain stops at the first name not found and leaves the later pointers null, so the table
    // is fit for use only when this returns true.
    return user32 && Resolve(user32, "RegisterClassExW", calls.RegisterClassExW) &&
           Resolve(user32, "CreateWindowExW", calls.CreateWindowExW) &&
           Resolve(user32, "DestroyWindow", calls.DestroyWindow) &&
           Resolve(user32, "DefWindowProcW", calls.DefWindowProcW) &&
           Resolve(user32, "SetWindowLongPtrW", calls.SetWindowLongPtrW) &&
           Resolve(user32, "GetWindowLongPtrW", calls.GetWindowLongPtrW) &&
           Resolve(user32, "PostMessageW", calls.PostMessageW) && Resolve(user32, "PeekMessageW", calls.PeekMessageW) &&
           Resolve(user32, "TranslateMessage", calls.TranslateMessage) &&
           Resolve(user32, "DispatchMessageW", calls.DispatchMessageW) &&
           Resolve(user32, "MsgWaitForMultipleObjects", calls.MsgWaitForMultipleObjects) &&
           Resolve(user32, "RegisterDeviceNotificationW", calls.RegisterDeviceNotificationW) &&
           Resolve(user32, "UnregisterDeviceNotification", calls.UnregisterDeviceNotification) &&
           Resolve(user32, "SetTimer", calls.SetTimer) && Resolve(user32, "KillTimer", calls.KillTimer);
}

} // namespace

const User32Calls* User32Calls::Get()
{
    static User32Calls calls;
    // Initialised once even when threads race here; calls must be declared first, because Load
    // fills it.
    static const bool loaded = Load(calls);
    return loaded ? &calls : nullptr;
}

} // namespace windows_common
