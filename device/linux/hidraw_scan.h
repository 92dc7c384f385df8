#pragma once

#include "device/io_result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct udev;

namespace device::linux_hidraw {

// Who a HID device says it is, as its HID_ID and HID_PHYS give it. An open
// node must answer with the same before anything is written to it.
struct HidIds {
    std::uint32_t Bus = 0;
    std::uint16_t VendorId = 0;
    std::uint16_t ProductId = 0;
};

struct HidIdentity {
    HidIds Ids;
    std::optional<std::string> Phys; // absent when the device has no HID_PHYS
};

// One hidraw node as sysfs describes it. Its descriptor is read from sysfs,
// which opens no device node, and only where the scan was asked to.
struct HidrawNode {
    std::string SysPath; // the hidraw node's own sysfs path: stable while attached
    std::string DevNode; // always "/dev/hidraw<N>"
    HidIdentity Identity;
    bool Described = false; // whether the descriptor was read
    std::vector<std::uint8_t> Descriptor;
    IoResult DescriptorStatus; // why Descriptor is empty, if it is
};

// Parses the HID parent's "bus:vendor:product" (hex, as "0003:000007C0:00000140").
std::optional<HidIds> ParseHidId(std::string_view hidId);

// True only for "/dev/hidraw" followed by digits: nothing else is ever opened.
bool IsHidrawDevNode(std::string_view devNode);

// "/dev/hidraw<N>" for a device whose kernel name is "hidraw<N>", else
// nothing. The node is built from the name rather than taken from the
// uevent's DEVNAME, which anyone who can send a uevent chooses.
std::optional<std::string> HidrawDevNodeOf(std::string_view sysName);

// Reads a binary sysfs attribute whole, with plain reads: libudev's
// attribute getter stops at the first zero byte.
IoResult ReadSysfsFile(const std::string& path, std::vector<std::uint8_t>& contents, std::size_t limit);

// Every hidraw node in the order libudev lists them, with its descriptor
// read where `describe` holds for its ids (everywhere when it is empty). A
// node without a readable HID_ID, or whose kernel name is not hidraw<N>, is
// left out.
std::vector<HidrawNode> ScanHidrawNodes(udev* context, const std::function<bool(const HidIds&)>& describe = {});

} // namespace device::linux_hidraw
