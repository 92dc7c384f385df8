// The floor for ledsctl's whole run: a C++ program linked as ledsctl is
// that makes only the calls a correct `set` or `list` must make, with no
// device layer, event loop or argument parsing around them:
//   enumerate the hidraw nodes through libudev; for a node whose vendor and
//   product can match, read its report descriptor from sysfs and parse it;
//   for a matrix, open the node, make the identity check (fstat,
//   HIDIOCGRAWINFO, HIDIOCGRAWPHYS), and send one report by HIDIOCSOUTPUT (set) or close it
//   again and print its line (list).
//   ledsctl-floor set | list

#include "device/led_matrix.h"
#include "device/report_descriptor.h"

#include <libudev.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::uint8_t> ReadDescriptor(const std::string& path)
{
    std::vector<std::uint8_t> bytes(device::kMaxReportDescriptorSize);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const ssize_t n = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    bytes.resize(n > 0 ? std::size_t(n) : 0);
    return bytes;
}

bool Identified(int fd, std::uint16_t vendor, std::uint16_t product)
{
    struct stat status {};
    hidraw_devinfo info{};
    char phys[256];
    return ::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) && ::ioctl(fd, HIDIOCGRAWINFO, &info) == 0 &&
           std::uint16_t(info.vendor) == vendor && std::uint16_t(info.product) == product &&
           ::ioctl(fd, HIDIOCGRAWPHYS(sizeof phys), phys) >= 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool set = argc > 1 && std::strcmp(argv[1], "set") == 0;
    udev* context = udev_new();
    udev_enumerate* enumerate = udev_enumerate_new(context);
    udev_enumerate_add_match_subsystem(enumerate, "hidraw");
    udev_enumerate_scan_devices(enumerate);
    int matrices = 0;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
    {
        udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
        udev_device* parent = device ? udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr) : nullptr;
        const char* id = parent ? udev_device_get_property_value(parent, "HID_ID") : nullptr;
        unsigned bus = 0, vendor = 0, product = 0;
        if (!id || std::sscanf(id, "%x:%x:%x", &bus, &vendor, &product) != 3 ||
            !device::kLedMatrix.MatchesIds(std::uint16_t(vendor), std::uint16_t(product))) {
            udev_device_unref(device);
            continue;
        }
        const device::ParsedDescriptor parsed = device::ParseReportDescriptor(
            ReadDescriptor(std::string(udev_device_get_syspath(parent)) + "/report_descriptor"));
        const std::string node = std::string("/dev/") + udev_device_get_sysname(device);
        udev_device_unref(device);
        if (!parsed.Ok() || parsed.Collections.empty() || parsed.Collections[0].Caps.Usage != device::kLedMatrix.Usage)
            continue;
        const int fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (Identified(fd, std::uint16_t(vendor), std::uint16_t(product))) {
            ++matrices;
            const std::uint8_t report[9] = {0, 1, 2, 4, 8, 0x10, 0x20, 0x40, 0x80};
            // As ledsctl sends.
            if (set && ::ioctl(fd, HIDIOCSOUTPUT(sizeof report), report) != sizeof report)
                std::perror("HIDIOCSOUTPUT");
            if (!set)
                std::printf("%s\t%04x:%04x\tok\n", node.c_str(), vendor, product);
        }
        ::close(fd);
    }
    udev_enumerate_unref(enumerate);
    udev_unref(context);
    return matrices > 0 ? 0 : 1;
}
