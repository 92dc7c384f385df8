#pragma once

#include "device/windows/hid_services.h"
#include "device/windows/unique_handle.h"

#include "device/report_descriptor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace device::windows_hid {

// One HID device interface: on Windows, one top-level collection.
struct HidInterface {
    std::wstring Path;
    std::optional<HIDD_ATTRIBUTES> Attributes; // none when the interface could not be asked
    DWORD AttributesError = 0;
};

// The present HID interfaces, in the order SetupAPI lists them, each with
// its vendor and product, asked through a handle without access rights
// (which works even while another program holds the device).
std::vector<HidInterface> ScanHidInterfaces(const HidServices& services);

// Whether the HID interface at `path` is present now, as SetupAPI lists
// the present ones: a device unplugged mid-transfer is not.
bool HidInterfacePresent(const HidServices& services, const std::wstring& path);

// Opens `path` with no access rights, for questions only.
UniqueHandle OpenForQuery(const std::wstring& path);

// The collection's capabilities as the HID class driver gives them, and the
// report IDs each report type declares. All zero when they cannot be had.
TopLevelCollection QueryCapabilities(const HidServices& services, const std::wstring& path);

} // namespace device::windows_hid
