/*
 * Fills one process-wide table of functions from two system libraries. The first Get runs Load and
 * keeps its outcome, so later calls return the same table, or null again without another attempt.
 */
#include "device/windows/hid_services.h"

#include "windows_common/system_library.h"

namespace device::windows_hid {

namespace {

using windows_common::LoadSystemLibrary;
using windows_common::Resolve;

bool Load(HidServices& services)
{
    HMODULE setupapi = LoadSystemLibrary(L"setupapi.dll");
    HMODULE hid = LoadSystemLibrary(L"hid.dll");
    if (!setupapi || !hid)
        return false;
    // The chain stops at the first missing name and leaves the later pointers null; Get then hands
    // out no table, so callers need not check single pointers.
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
    // Called through the table itself, so it has to follow the check above.
    services.HidD_GetHidGuid(&services.HidInterfaceClass);
    return true;
}

} // namespace

const HidServices* HidServices::Get()
{
    // The libraries stay loaded: the process ends before there is any gain in
    // unloading them.
    static HidServices services;
    // Initialised once, even when threads race to the first call, and after `services`, which Load
    // fills.
    static const bool loaded = Load(services);
    return loaded ? &services : nullptr;
}

} // namespace device::windows_hid
