/*
 * Walks the hidraw devices libudev enumerates and turns each into a record of its paths, its
 * identity and, where asked, its raw report descriptor. The device path is rebuilt from the kernel
 * name and the ids are parsed from the HID parent's property; a device that fails either step is
 * dropped before its descriptor is read. Nothing is kept between calls, and the one file opened
 * during a scan is the descriptor in sysfs.
 */
#include "device/linux/hidraw_scan.h"

#include "device/report_descriptor.h"
#include "device/linux/udev_handles.h"
#include "device/linux/unique_fd.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>

namespace device::linux_hidraw {

namespace {

std::optional<std::uint32_t> ParseHexField(std::string_view field)
{
    // Eight hex digits fill 32 bits exactly, so a field of accepted length cannot overflow the
    // value.
    if (field.empty() || field.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value, 16);
    // The whole field must be consumed: "0x12" parses as 0 and stops at the x, so it is refused.
    if (error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<HidIds> ParseHidId(std::string_view hidId)
{
    const auto first = hidId.find(':');
    // A missing first colon passes npos on to `second`, so the one test below covers both colons.
    const auto second = first == std::string_view::npos ? first : hidId.find(':', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const auto bus = ParseHexField(hidId.substr(0, first));
    const auto vendor = ParseHexField(hidId.substr(first + 1, second - first - 1));
    // A third colon would stay in this field and make it fail to parse.
    const auto product = ParseHexField(hidId.substr(second + 1));
    // Vendor and product may be written with eight digits but must fit 16 bits, which is checked
    // before the casts below can cut them. "0003:000007C0:00000140" gives bus 3, vendor 0x07C0 and
    // product 0x0140.
    if (!bus || !vendor || !product || *vendor > 0xFFFF || *product > 0xFFFF)
        return std::nullopt;
    return HidIds{*bus, static_cast<std::uint16_t>(*vendor), static_cast<std::uint16_t>(*product)};
}

bool IsHidrawDevNode(std::string_view devNode)
{
    constexpr std::string_view kPrefix = "/dev/hidraw";
    // One to nine characters must follow the prefix, so "/dev/hidraw" alone fails.
    if (!devNode.starts_with(kPrefix) || devNode.size() == kPrefix.size() || devNode.size() > kPrefix.size() + 9)
        return false;
    // With digits alone allowed, no slash or dot can lead the path out to another file.
    for (char c : devNode.substr(kPrefix.size()))
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::optional<std::string> HidrawDevNodeOf(std::string_view sysName)
{
    std::string devNode = "/dev/" + std::string(sysName);
    if (!IsHidrawDevNode(devNode))
        return std::nullopt;
    return devNode;
}

IoResult ReadSysfsFile(const std::string& path, std::vector<std::uint8_t>& contents, std::size_t limit)
{
    // Cleared before the open, so a failure at any step leaves the caller an empty vector and no
    // old bytes.
    contents.clear();
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return IoResult::Failure(errno, "open sysfs file");
    // The extra byte is how an oversized file shows itself: a file of exactly `limit` bytes leaves
    // it unused, a longer one fills it.
    contents.resize(limit + 1);
    std::size_t filled = 0;
    // A read may return less than was asked for, so reading goes on until end of file or a full
    // buffer.
    while (filled < contents.size()) {
        const ssize_t n = ::read(fd.get(), contents.data() + filled, contents.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            contents.clear();
            return IoResult::Failure(errno, "read sysfs file");
        }
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    if (filled > limit) {
        contents.clear();
        return IoResult::Failure(EFBIG, "sysfs file larger than expected");
    }
    contents.resize(filled);
    return IoResult::Success(filled);
}

std::vector<HidrawNode> ScanHidrawNodes(udev* context, const std::function<bool(const HidIds&)>& describe)
{
    std::vector<HidrawNode> nodes;
    if (!context)
        return nodes;
    UdevEnumeratePtr enumerate(udev_enumerate_new(context));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "hidraw") < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0)
        return nodes;

    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        // A device that went away after the enumeration gives no object here and is skipped.
        UdevDevicePtr device(udev_device_new_from_syspath(context, udev_list_entry_get_name(entry)));
        if (!device)
            continue;
        const char* sysName = udev_device_get_sysname(device.get());
        std::optional<std::string> devNode = sysName ? HidrawDevNodeOf(sysName) : std::nullopt;
        // The parent belongs to `device`: no unref of its own.
        udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device.get(), "hid", nullptr);
        if (!devNode || !hid)
            continue;
        const char* hidId = udev_device_get_property_value(hid, "HID_ID");
        const auto ids = hidId ? ParseHidId(hidId) : std::nullopt;
        if (!ids)
            continue;

        HidrawNode node;
        node.SysPath = udev_device_get_syspath(device.get());
        node.DevNode = std::move(*devNode);
        node.Identity.Ids = *ids;
        if (const char* phys = udev_device_get_property_value(hid, "HID_PHYS"))
            node.Identity.Phys = phys;
        // An empty `describe` must be tested first, since calling an empty std::function throws.
        node.Described = !describe || describe(*ids);
        if (node.Described)
            node.DescriptorStatus = ReadSysfsFile(std::string(udev_device_get_syspath(hid)) + "/report_descriptor",
                                                  node.Descriptor, kMaxReportDescriptorSize);
        // A node whose descriptor could not be read is still listed, with the reason in
        // DescriptorStatus.
        nodes.push_back(std::move(node));
    }
    return nodes;
}

} // namespace device::linux_hidraw
