#pragma once

#include "windows_common/lean_windows.h"

#include <oleacc.h>

namespace win {

// The functions of oleacc.dll and oleaut32.dll that the screen readers'
// objects call. Loaded from the system folder when a client first asks
// for an object (WM_GETOBJECT), so that a window nobody reads neither
// imports nor maps them before its first frame.
struct AccessibilityCalls {
    decltype(&::CreateStdAccessibleObject) CreateStdAccessibleObject = nullptr;
    decltype(&::LresultFromObject) LresultFromObject = nullptr;
    decltype(&::AccessibleObjectFromWindow) AccessibleObjectFromWindow = nullptr;
    decltype(&::SysAllocStringLen) SysAllocStringLen = nullptr;

    // Loaded once and kept for the life of the process; null when a
    // library or a function is missing.
    static const AccessibilityCalls* Get();
};

} // namespace win
