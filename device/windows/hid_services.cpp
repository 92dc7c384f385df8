#include "hid_services.h"

namespace hid::windows_hid {

namespace {

HMODULE LoadSystemLibrary(const wchar_t* name)
{
    return ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

template <typename Function> bool Resolve(HMODULE library, const char* name, Function& function)
{
    // The cast from FARPROC is the documented way to call what GetProcAddress finds.
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
    return function != nullptr;
}

bool Load(HidServices& services)
{
    HMODULE setupapi = LoadSystemLibrary(L"setupapi.dll");
    HMODULE hid = LoadSystemLibrary(L"hid.dll");
    if (!setupapi || !hid)
        return false;
    const bool all = Resolve(setupapi, "SetupDiGetClassDevsW", services.SetupDiGetClassDevsW) &&
                     Resolve(setupapi, "SetupDiEnumDeviceInterfaces", services.SetupDiEnumDeviceInterfaces) &&
                     Resolve(setupapi, "SetupDiGetDeviceInterfaceDetailW", services.SetupDiGetDeviceInterfaceDetailW) &&
                     Resolve(setupapi, "SetupDiDestroyDeviceInfoList", services.SetupDiDestroyDeviceInfoList) &&
                     Resolve(hid, "HidD_GetHidGuid", services.HidD_GetHidGuid) &&
                     Resolve(hid, "HidD_GetAttributes", services.HidD_GetAttributes) &&
                     Resolve(hid, "HidD_GetPreparsedData", services.HidD_GetPreparsedData) &&
                     Resolve(hid, "HidD_FreePreparsedData", services.HidD_FreePreparsedData) &&
                     Resolve(hid, "HidP_GetCaps", services.HidP_GetCaps) &&
                     Resolve(hid, "HidP_GetButtonCaps", services.HidP_GetButtonCaps) &&
                     Resolve(hid, "HidP_GetValueCaps", services.HidP_GetValueCaps);
    if (!all)
        return false;
    services.HidD_GetHidGuid(&services.HidInterfaceClass);
    return true;
}

} // namespace

const HidServices* HidServices::Get()
{
    // The libraries stay loaded: the process ends before there is any gain in
    // unloading them.
    static HidServices services;
    static const bool loaded = Load(services);
    return loaded ? &services : nullptr;
}

} // namespace hid::windows_hid
