/*
 * Builds hidraw devices from a umockdev testbed and pseudo-terminals, so that a program under test
 * can find, open, read and write them. Plug makes the terminal pair, links the node's path in the
 * testbed's tree to the slave end and adds the sysfs records. Feed and Written then work on the
 * master end kept in the Device, and Unplug takes it all down again. AttachHandler puts two
 * umockdev callbacks in front of a node, which share one heap-allocated settings object that lives
 * as long as their handler.
 */
#include "fake_hidraw.h"

#include <linux/hidraw.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    std::string hex;
    char digits[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        hex += digits;
    }
    return hex;
}

// Shared by both callbacks of a handler through their data pointer. With these defaults both
// decline, so either can be switched on alone.
struct HandlerSettings {
    bool AnswerRawInfo = false;
    hidraw_devinfo RawInfo{};
    int WriteErrno = 0;
};

gboolean HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data)
{
    auto* settings = static_cast<HandlerSettings*>(data);
    // FALSE leaves the request to umockdev; TRUE says it was answered here, so a complete call
    // comes before each TRUE.
    if (umockdev_ioctl_client_get_request(client) != HIDIOCGRAWINFO || !settings->AnswerRawInfo)
        return FALSE;
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    GError* error = nullptr;
    // The argument is a pointer in the client's memory: resolve follows it to the struct, and
    // update writes the answer back there. A pointer that cannot be followed ends as EFAULT.
    UMockdevIoctlData* info = umockdev_ioctl_data_resolve(arg, 0, sizeof(hidraw_devinfo), &error);
    if (!info) {
        g_clear_error(&error);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return TRUE;
    }
    umockdev_ioctl_data_update(info, 0, reinterpret_cast<guint8*>(&settings->RawInfo), sizeof(hidraw_devinfo));
    umockdev_ioctl_client_complete(client, 0, 0);
    return TRUE;
}

gboolean HandleWrite(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data)
{
    auto* settings = static_cast<HandlerSettings*>(data);
    if (!settings->WriteErrno)
        return FALSE;
    umockdev_ioctl_client_complete(client, -1, settings->WriteErrno);
    return TRUE;
}

} // namespace

FakeHidraw::FakeHidraw() : testbed_(umockdev_testbed_new()) {}

FakeHidraw::~FakeHidraw()
{
    for (UMockdevIoctlBase* handler : handlers_)
        g_object_unref(handler);
    g_object_unref(testbed_);
}

bool FakeHidraw::InMockEnvironment()
{
    static const bool inMock = [] {
        UMockdevTestbed* probe = umockdev_testbed_new();
        const bool answer = umockdev_in_mock_environment();
        g_object_unref(probe);
        return answer;
    }();
    return inMock;
}

std::string FakeHidraw::RootPath(const std::string& path) const
{
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    std::string full = std::string(root) + path;
    g_free(root);
    return full;
}

FakeHidraw::Device FakeHidraw::Plug(std::uint16_t vendor, std::uint16_t product,
                                    const std::vector<std::uint8_t>& descriptor)
{
    // The first plug is number 0: vendor 0x07C1 and product 0x0140 give 0003:07C1:0140.0001 under
    // emulated00000, and the node /dev/hidraw0.
    const int number = nextNumber_++;
    char hidName[32];
    std::snprintf(hidName, sizeof hidName, "0003:%04X:%04X.%04X", vendor, product, number + 1);
    Device device;
    // libudev lists devices by sysfs path: the number keeps them in plug order.
    char port[64];
    std::snprintf(port, sizeof port, "/sys/devices/platform/emulated%05d/", number);
    device.HidSysPath = std::string(port) + hidName;
    device.HidrawSysPath = device.HidSysPath + "/hidraw/hidraw" + std::to_string(number);
    device.DevNode = "/dev/hidraw" + std::to_string(number);

    // A raw pseudo-terminal of its own for every plug, so that a node can
    // come back after an unplug.
    int slave = -1;
    // Without a terminal nothing is added to the testbed, and Master stays -1.
    if (openpty(&device.Master, &slave, nullptr, nullptr, nullptr) != 0)
        return device;
    // Raw mode turns off echo, line buffering and the special meaning of control characters, so
    // report bytes such as 0x0D or 0x03 pass unchanged. The settings belong to the terminal and
    // outlast the close of this slave descriptor.
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    fcntl(device.Master, F_SETFL, fcntl(device.Master, F_GETFL) | O_NONBLOCK);
    char slaveName[64] = {};
    ttyname_r(slave, slaveName, sizeof slaveName);
    close(slave);
    const std::string devDir = RootPath("/dev");
    mkdir(devDir.c_str(), 0755);
    symlink(slaveName, RootPath(device.DevNode).c_str());

    char record[8192];
    // The testbed's P: paths go without /sys, which substr(4) cuts off. The device link climbs
    // from hidraw/hidrawN past the HID folder and then names that folder. The descriptor takes two
    // characters a byte and has to fit in what the rest leaves of the 8192.
    std::snprintf(record, sizeof record,
                  "P: %s\n"
                  "E: SUBSYSTEM=hidraw\n"
                  "E: DEVNAME=%s\n"
                  "A: dev=240:%d\\n\n"
                  "L: device=../../../%s\n"
                  "\n"
                  "P: %s\n"
                  "E: SUBSYSTEM=hid\n"
                  "E: HID_ID=0003:%08X:%08X\n"
                  "E: HID_NAME=Emulated matrix %d\n"
                  "E: HID_PHYS=emulated-%d/input0\n"
                  "E: HID_UNIQ=\n"
                  "H: report_descriptor=%s\n",
                  device.HidrawSysPath.substr(4).c_str(), device.DevNode.c_str(), number, hidName,
                  device.HidSysPath.substr(4).c_str(), vendor, product, number, number, Hex(descriptor).c_str());
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed_, record, &error)) {
        std::fprintf(stderr, "cannot add device: %s\n", error->message);
        g_clear_error(&error);
    }
    return device;
}

void FakeHidraw::Unplug(Device& device)
{
    // The event goes out while the sysfs entry still exists, and the child is removed before its
    // parent. Closing the master hangs up the terminal for a program that has the node open; the
    // -1 keeps a second Unplug from closing the descriptor again.
    umockdev_testbed_uevent(testbed_, device.HidrawSysPath.c_str(), "remove");
    umockdev_testbed_remove_device(testbed_, device.HidrawSysPath.c_str());
    umockdev_testbed_remove_device(testbed_, device.HidSysPath.c_str());
    unlink(RootPath(device.DevNode).c_str());
    if (device.Master >= 0)
        close(device.Master);
    device.Master = -1;
}

std::vector<std::uint8_t> FakeHidraw::Written(const Device& device, std::size_t expected)
{
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    for (;;) {
        // Wait while bytes are still due; after that only take what is there.
        int timeoutMs = 0;
        // With 9 bytes expected and 5 read, another wait of up to a second begins. At 9 the
        // timeout is 0, so surplus bytes are still collected and a comparison sees them.
        if (bytes.size() < expected)
            timeoutMs = 1000;
        else if (expected == 0 && bytes.empty())
            timeoutMs = 50;
        pollfd ready{device.Master, POLLIN, 0};
        if (poll(&ready, 1, timeoutMs) <= 0)
            break;
        // A hung-up terminal makes poll return at once and read fail, which ends the loop with
        // what was collected.
        const ssize_t n = read(device.Master, chunk, sizeof chunk);
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

void FakeHidraw::Feed(const Device& device, const std::vector<std::uint8_t>& bytes)
{
    if (write(device.Master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::perror("feeding the emulated device");
}

void FakeHidraw::AttachHandler(const Device& device, std::optional<std::pair<std::uint16_t, std::uint16_t>> rawInfo,
                               int writeErrno)
{
    auto* settings = new HandlerSettings;
    if (rawInfo) {
        settings->AnswerRawInfo = true;
        settings->RawInfo.bustype = 3;
        // The kernel's struct has signed 16-bit fields: an ID above 0x7FFF turns negative but
        // keeps its bits.
        settings->RawInfo.vendor = static_cast<__s16>(rawInfo->first);
        settings->RawInfo.product = static_cast<__s16>(rawInfo->second);
    }
    settings->WriteErrno = writeErrno;
    UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
    g_signal_connect(handler, "handle-ioctl", G_CALLBACK(HandleIoctl), settings);
    g_signal_connect(handler, "handle-write", G_CALLBACK(HandleWrite), settings);
    // From here the handler owns the settings and deletes them when it is finalized.
    g_object_set_data_full(G_OBJECT(handler), "settings", settings,
                           [](gpointer p) { delete static_cast<HandlerSettings*>(p); });
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(testbed_, device.DevNode.c_str(), handler, &error)) {
        std::fprintf(stderr, "cannot attach ioctl handler: %s\n", error->message);
        g_clear_error(&error);
    }
    handlers_.push_back(handler);
}
