#pragma once

#include "device/windows/windows_headers.h"

namespace device::windows_hid {

// The functions of hid.dll and setupapi.dll the backend calls. Both are
// loaded at run time from the system folder alone, so a DLL of the same name
// beside the program or in the current directory is never loaded.
struct HidServices {
    decltype(&::SetupDiGetClassDevsW) SetupDiGetClassDevsW = nullptr;
    decltype(&::SetupDiEnumDeviceInterfaces) SetupDiEnumDeviceInterfaces = nullptr;
    decltype(&::SetupDiGetDeviceInterfaceDetailW) SetupDiGetDeviceInterfaceDetailW = nullptr;
    decltype(&::SetupDiDestroyDeviceInfoList) SetupDiDestroyDeviceInfoList = nullptr;
    decltype(&::HidD_GetHidGuid) HidD_GetHidGuid = nullptr;
    decltype(&::HidD_GetAttributes) HidD_GetAttributes = nullptr;
    decltype(&::HidD_GetPreparsedData) HidD_GetPreparsedData = nullptr;
    decltype(&::HidD_FreePreparsedData) HidD_FreePreparsedData = nullptr;
    decltype(&::HidP_GetCaps) HidP_GetCaps = nullptr;
    decltype(&::HidP_GetButtonCaps) HidP_GetButtonCaps = nullptr;
    decltype(&::HidP_GetValueCaps) HidP_GetValueCaps = nullptr;

    GUID HidInterfaceClass{};

    // Loaded on first use and kept for the life of the process; null when
    // either library or any function is missing.
    static const HidServices* Get();
};

} // namespace device::windows_hid
