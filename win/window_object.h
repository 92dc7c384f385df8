#pragma once

#include "windows_common/lean_windows.h"

namespace win {

// A window of ours keeps its C++ object in GWLP_USERDATA, set once the
// object is ready and cleared before it goes; until then and after, the
// window gets the default handling.
template <typename Object> Object* WindowObject(HWND window)
{
    return reinterpret_cast<Object*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The window procedure of a class whose windows are `Object`s: their
// OnMessage handles everything.
template <typename Object>
LRESULT CALLBACK ObjectWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (Object* self = WindowObject<Object>(window))
        return self->OnMessage(message, wParam, lParam);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace win
