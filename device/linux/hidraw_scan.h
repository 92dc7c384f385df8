#pragma once

#include "../io_result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct udev;

namespace hid::linux_hidraw {

struct HidIds {
    std::uint16_t VendorID = 0;
    std::uint16_t ProductID = 0;
};

// One hidraw node as sysfs describes it. Its descriptor is read from sysfs,
// which opens no device node.
struct HidrawNode {
    std::string SysPath; // the hidraw node's own sysfs path: stable while attached
    std::string DevNode; // always "/dev/hidraw<N>"
    HidIds Ids;
    std::vector<std::uint8_t> Descriptor;
    IoResult DescriptorStatus; // why Descriptor is empty, if it is
};

// Parses the HID parent's "bus:vendor:product" (hex, as "0003:000007C0:00000140").
std::optional<HidIds> ParseHidId(std::string_view hidId);

// True only for "/dev/hidraw" followed by digits: nothing else is ever opened.
bool IsHidrawDevNode(std::string_view devNode);

// Reads a binary sysfs attribute whole, with plain reads: libudev's
// attribute getter stops at the first zero byte.
IoResult ReadSysfsFile(const std::string& path, std::vector<std::uint8_t>& contents, std::size_t limit);

// Every hidraw node in the order libudev lists them. A node without a
// readable HID_ID, or with a device node of another form, is left out.
std::vector<HidrawNode> ScanHidrawNodes(udev* context);

} // namespace hid::linux_hidraw
