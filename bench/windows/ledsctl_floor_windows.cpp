// The floor for ledsctl.exe set: the calls a correct set must make and no
// more. SetupAPI lists the present HID interfaces; each is opened, asked
// for its vendor and product and, where they match, its top-level usage;
// a matrix gets one output report. hid.dll and setupapi.dll are loaded at
// run time from the system folder, as ledsctl.exe loads them.

#include "device/led_matrix.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <setupapi.h>

// The HID headers declare their functions without extern "C", and
// hidsdi.h must come first.
extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}

#include <vector>

namespace {

template <typename Function> Function Resolve(HMODULE library, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

} // namespace

int wmain()
{
    HMODULE setupapi = ::LoadLibraryExW(L"setupapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    HMODULE hid = ::LoadLibraryExW(L"hid.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!setupapi || !hid)
        return 3;
    const auto getClassDevs = Resolve<decltype(&::SetupDiGetClassDevsW)>(setupapi, "SetupDiGetClassDevsW");
    const auto enumInterfaces =
        Resolve<decltype(&::SetupDiEnumDeviceInterfaces)>(setupapi, "SetupDiEnumDeviceInterfaces");
    const auto interfaceDetail =
        Resolve<decltype(&::SetupDiGetDeviceInterfaceDetailW)>(setupapi, "SetupDiGetDeviceInterfaceDetailW");
    const auto destroyList =
        Resolve<decltype(&::SetupDiDestroyDeviceInfoList)>(setupapi, "SetupDiDestroyDeviceInfoList");
    const auto hidGuid = Resolve<decltype(&::HidD_GetHidGuid)>(hid, "HidD_GetHidGuid");
    const auto attributes = Resolve<decltype(&::HidD_GetAttributes)>(hid, "HidD_GetAttributes");
    const auto preparsed = Resolve<decltype(&::HidD_GetPreparsedData)>(hid, "HidD_GetPreparsedData");
    const auto freePreparsed = Resolve<decltype(&::HidD_FreePreparsedData)>(hid, "HidD_FreePreparsedData");
    const auto caps = Resolve<decltype(&::HidP_GetCaps)>(hid, "HidP_GetCaps");

    GUID hidClass{};
    hidGuid(&hidClass);
    HDEVINFO set = getClassDevs(&hidClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE)
        return 3;
    int sent = 0;
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof(data);
    for (DWORD i = 0; enumInterfaces(set, nullptr, &hidClass, i, &data); ++i) {
        DWORD size = 0;
        interfaceDetail(set, &data, nullptr, 0, &size, nullptr);
        std::vector<unsigned char> buffer(size);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
        detail->cbSize = sizeof(*detail);
        if (!interfaceDetail(set, &data, detail, size, nullptr, nullptr))
            continue;
        HANDLE device = ::CreateFileW(detail->DevicePath, GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (device == INVALID_HANDLE_VALUE)
            continue;
        HIDD_ATTRIBUTES ids{};
        ids.Size = sizeof(ids);
        PHIDP_PREPARSED_DATA declared = nullptr;
        HIDP_CAPS capabilities{};
        if (attributes(device, &ids) && device::kLedMatrix.MatchesIds(ids.VendorID, ids.ProductID) &&
            preparsed(device, &declared)) {
            const bool matrix = caps(declared, &capabilities) == HIDP_STATUS_SUCCESS &&
                                capabilities.Usage == device::kLedMatrix.Usage;
            freePreparsed(declared);
            const unsigned char report[9] = {0, 1, 2, 4, 8, 0x10, 0x20, 0x40, 0x80};
            DWORD written = 0;
            if (matrix && ::WriteFile(device, report, sizeof report, &written, nullptr))
                ++sent;
        }
        ::CloseHandle(device);
    }
    destroyList(set);
    return sent > 0 ? 0 : 1;
}
