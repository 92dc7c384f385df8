/*
 * Lists the HID interfaces SetupAPI reports as present and asks them about themselves through
 * short-lived handles opened without access rights. ScanHidInterfaces and HidInterfacePresent
 * share one enumeration, PresentInterfacePaths, while QueryCapabilities starts from a path the
 * caller already has. Nothing is kept between calls: the device list, the handles and the
 * preparsed data each have an owner that releases them on every return. Failures do not stop a
 * scan: an interface without a readable path is left out, and one without readable attributes
 * stays in with its error code.
 */
#include "device/windows/hid_interface_scan.h"

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <memory>

namespace device::windows_hid {

namespace {

// The deleter carries the services because the function that destroys the list is itself a pointer
// loaded at run time.
struct DeviceInfoListDeleter {
    const HidServices* Services;
    void operator()(void* list) const { Services->SetupDiDestroyDeviceInfoList(list); }
};

std::optional<std::wstring> InterfacePath(const HidServices& services, HDEVINFO list,
                                          SP_DEVICE_INTERFACE_DATA& interfaceData)
{
    DWORD required = 0;
    // Called without a buffer, this fails by design and only reports the size needed, so its
    // result is not looked at. If it fails for another reason, `required` stays 0 and the next
    // check turns it away.
    services.SetupDiGetDeviceInterfaceDetailW(list, &interfaceData, nullptr, 0, &required, nullptr);
    // Below the fixed size of the record, writing cbSize or reading DevicePath could run past the
    // storage.
    if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
        return std::nullopt;
    // The detail record is variable-length; DWORD elements keep it aligned.
    std::vector<DWORD> storage((required + sizeof(DWORD) - 1) / sizeof(DWORD));
    // The size was rounded up to whole DWORDs: 101 bytes required give (101 + 3) / 4 = 26
    // elements, which is 104 bytes.
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
    // SetupAPI expects the size of the fixed record here, not that of the whole buffer, which goes
    // in as `required`.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!services.SetupDiGetDeviceInterfaceDetailW(list, &interfaceData, detail, required, nullptr, nullptr))
        return std::nullopt;
    // Copies the text out, since `storage` ends with this function.
    return std::wstring(detail->DevicePath);
}

// Owns the preparsed data through every early return of QueryCapabilities. Data stays null when
// none was obtained, and then nothing is freed.
struct PreparsedData {
    const HidServices& Services;
    PHIDP_PREPARSED_DATA Data = nullptr;
    ~PreparsedData()
    {
        if (Data)
            Services.HidD_FreePreparsedData(Data);
    }
};

// The distinct report IDs of one report type, from its button and value caps.
std::vector<std::uint8_t> ReportIds(const HidServices& services, PHIDP_PREPARSED_DATA data, HIDP_REPORT_TYPE type,
                                    USHORT buttonCaps, USHORT valueCaps)
{
    std::vector<std::uint8_t> ids;
    if (buttonCaps > 0) {
        std::vector<HIDP_BUTTON_CAPS> caps(buttonCaps);
        USHORT length = buttonCaps;
        // `length` goes in as the room in `caps` and comes back as the number filled in. The loop
        // is bounded by both, so it never reads past the vector. A failed call adds no IDs and
        // leaves the other kind of caps to be asked.
        if (services.HidP_GetButtonCaps(type, caps.data(), &length, data) == HIDP_STATUS_SUCCESS)
            for (USHORT i = 0; i < length && i < buttonCaps; ++i)
                ids.push_back(caps[i].ReportID);
    }
    if (valueCaps > 0) {
        std::vector<HIDP_VALUE_CAPS> caps(valueCaps);
        USHORT length = valueCaps;
        if (services.HidP_GetValueCaps(type, caps.data(), &length, data) == HIDP_STATUS_SUCCESS)
            for (USHORT i = 0; i < length && i < valueCaps; ++i)
                ids.push_back(caps[i].ReportID);
    }
    std::sort(ids.begin(), ids.end());
    // std::unique drops only equal neighbours, hence the sort before it: IDs 3, 1, 3 become 1, 3,
    // 3 and then 1, 3.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// What of Windows' record the device layer uses.
device::Capabilities CopyCaps(const ::HIDP_CAPS& from)
{
    // The values are matched by position, so their order must follow that of device::Capabilities.
    return {from.Usage, from.UsagePage, from.InputReportByteLength, from.OutputReportByteLength,
            from.FeatureReportByteLength};
}

// The paths of the present HID interfaces, in the order SetupAPI lists them.
std::vector<std::wstring> PresentInterfacePaths(const HidServices& services)
{
    std::vector<std::wstring> paths;
    HDEVINFO raw = services.SetupDiGetClassDevsW(&services.HidInterfaceClass, nullptr, nullptr,
                                                 DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    // SetupAPI signals failure with INVALID_HANDLE_VALUE, not null. The caller gets an empty list,
    // the same as when no interface is present.
    if (raw == INVALID_HANDLE_VALUE)
        return paths;
    std::unique_ptr<void, DeviceInfoListDeleter> list(raw, DeviceInfoListDeleter{&services});
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA interfaceData{};
        // SetupAPI refuses the record unless cbSize is set before the call.
        interfaceData.cbSize = sizeof(interfaceData);
        if (!services.SetupDiEnumDeviceInterfaces(raw, nullptr, &services.HidInterfaceClass, index, &interfaceData))
            break; // ERROR_NO_MORE_ITEMS, or a list that cannot be read further
        // An interface whose path cannot be had is skipped, and the enumeration goes on with the
        // next index.
        if (std::optional<std::wstring> path = InterfacePath(services, raw, interfaceData))
            paths.push_back(std::move(*path));
    }
    return paths;
}

} // namespace

UniqueHandle OpenForQuery(const std::wstring& path)
{
    // Without FILE_FLAG_OVERLAPPED, this handle does not meet what HidHandleConnection::OverHandle
    // requires. The caller checks valid().
    return UniqueHandle(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
}

bool HidInterfacePresent(const HidServices& services, const std::wstring& path)
{
    // Interface paths are compared without regard to case, as Windows does.
    const auto same = [&](const std::wstring& present) {
        // The sizes are compared first because std::equal takes its length from `present` alone
        // and would read past the end of a shorter `path`.
        return present.size() == path.size() &&
               std::equal(present.begin(), present.end(), path.begin(),
                          [](wchar_t a, wchar_t b) { return ::towlower(a) == ::towlower(b); });
    };
    // Enumerates afresh on each call. A failed enumeration gives an empty list, so it reads as
    // "not present".
    const std::vector<std::wstring> present = PresentInterfacePaths(services);
    return std::any_of(present.begin(), present.end(), same);
}

std::vector<HidInterface> ScanHidInterfaces(const HidServices& services)
{
    std::vector<HidInterface> found;
    for (std::wstring& path : PresentInterfacePaths(services)) {
        // `path` is moved from here, so the code below uses entry.Path.
        HidInterface entry{std::move(path), std::nullopt, 0};
        UniqueHandle query = OpenForQuery(entry.Path);
        HIDD_ATTRIBUTES attributes{};
        attributes.Size = sizeof(attributes);
        // In both failing branches the error code is read straight after the call that set it,
        // before another system call can replace it.
        if (!query.valid())
            entry.AttributesError = ::GetLastError();
        else if (services.HidD_GetAttributes(query.get(), &attributes))
            entry.Attributes = attributes;
        else
            entry.AttributesError = ::GetLastError();
        found.push_back(std::move(entry));
    }
    return found;
}

TopLevelCollection QueryCapabilities(const HidServices& services, const std::wstring& path)
{
    // Each early return below hands this back as it was default-constructed.
    TopLevelCollection declared;
    UniqueHandle query = OpenForQuery(path);
    if (!query.valid())
        return declared;
    PreparsedData preparsed{services};
    if (!services.HidD_GetPreparsedData(query.get(), &preparsed.Data))
        return declared;
    ::HIDP_CAPS windowsCaps{};
    // The HidP functions return a status to compare with HIDP_STATUS_SUCCESS, unlike the HidD
    // ones, which return a boolean.
    if (services.HidP_GetCaps(preparsed.Data, &windowsCaps) != HIDP_STATUS_SUCCESS)
        return declared;
    declared.Caps = CopyCaps(windowsCaps);
    // The counts from windowsCaps size the arrays in ReportIds. A list that cannot be read comes
    // back without those IDs, and Caps is kept all the same.
    declared.InputReportIds = ReportIds(services, preparsed.Data, HidP_Input, windowsCaps.NumberInputButtonCaps,
                                        windowsCaps.NumberInputValueCaps);
    declared.OutputReportIds = ReportIds(services, preparsed.Data, HidP_Output, windowsCaps.NumberOutputButtonCaps,
                                         windowsCaps.NumberOutputValueCaps);
    declared.FeatureReportIds = ReportIds(services, preparsed.Data, HidP_Feature, windowsCaps.NumberFeatureButtonCaps,
                                          windowsCaps.NumberFeatureValueCaps);
    return declared;
}

} // namespace device::windows_hid
