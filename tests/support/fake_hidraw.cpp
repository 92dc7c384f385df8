#include "tests/support/fake_hidraw.h"

#include "tests/support/hex_text.h"

#include <linux/hidraw.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Copies `answer` to the caller's argument and completes the ioctl with `result`.
void Reply(UMockdevIoctlClient* client, const void* answer, std::size_t size, long result)
{
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    GError* error = nullptr;
    UMockdevIoctlData* data = umockdev_ioctl_data_resolve(arg, 0, size, &error);
    if (!data) {
        g_clear_error(&error);
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    umockdev_ioctl_data_update(data, 0, static_cast<guint8*>(const_cast<void*>(answer)), static_cast<gint>(size));
    umockdev_ioctl_client_complete(client, result, 0);
}

// A string ioctl answers as hidraw does: the text and its zero, cut to the buffer.
void ReplyString(UMockdevIoctlClient* client, const std::string& text, std::size_t bufferSize)
{
    std::vector<char> answer(text.begin(), text.end());
    answer.push_back('\0');
    answer.resize(std::min(answer.size(), bufferSize));
    Reply(client, answer.data(), answer.size(), static_cast<long>(answer.size()));
}

bool SameRequest(unsigned long request, unsigned long sized)
{
    return _IOC_TYPE(request) == _IOC_TYPE(sized) && _IOC_NR(request) == _IOC_NR(sized) &&
           _IOC_DIR(request) == _IOC_DIR(sized);
}

} // namespace

// What one node answers; the handlers run on umockdev's own thread.
struct FakeHidraw::Handler {
    UMockdevIoctlBase* Base = nullptr;
    std::mutex Guard;
    FakeHidraw::Answer Identity;
    std::string Name;
    std::vector<std::uint8_t> Descriptor;
    int WriteErrno = 0;
    int ReadExtra = 0;
    bool Answers = true;     // false: a node that knows no hidraw ioctl
    bool SendsOutput = true; // false: a kernel before HIDIOCSOUTPUT (5.11)
    std::string Terminal;    // the pseudo-terminal's own end, where the bytes of HIDIOCSOUTPUT go

    // HIDIOCSOUTPUT hands over the report as write(2) does: its bytes go
    // where a write's would, so the test reads them the same way.
    void SendOutput(UMockdevIoctlClient* client, std::size_t size)
    {
        if (WriteErrno) {
            umockdev_ioctl_client_complete(client, -1, WriteErrno);
            return;
        }
        GError* error = nullptr;
        UMockdevIoctlData* data = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, size, &error);
        const int terminal = data ? open(Terminal.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
        if (terminal < 0) {
            g_clear_error(&error);
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return;
        }
        const ssize_t n = write(terminal, data->data, size);
        close(terminal);
        umockdev_ioctl_client_complete(client, n, n < 0 ? EIO : 0);
    }

    static gboolean OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self)
    {
        auto& h = *static_cast<Handler*>(self);
        std::lock_guard lock(h.Guard);
        const unsigned long request = umockdev_ioctl_client_get_request(client);
        if (!h.Answers) {
            umockdev_ioctl_client_complete(client, -1, ENOTTY);
        } else if (request == HIDIOCGRAWINFO) {
            hidraw_devinfo info{};
            info.bustype = h.Identity.Bus;
            info.vendor = static_cast<__s16>(h.Identity.Vendor);
            info.product = static_cast<__s16>(h.Identity.Product);
            Reply(client, &info, sizeof info, 0);
        } else if (request == HIDIOCGRDESCSIZE) {
            const int size = static_cast<int>(h.Descriptor.size());
            Reply(client, &size, sizeof size, 0);
        } else if (request == HIDIOCGRDESC) {
            hidraw_report_descriptor descriptor{};
            descriptor.size = static_cast<__u32>(h.Descriptor.size());
            std::copy(h.Descriptor.begin(), h.Descriptor.end(), descriptor.value);
            Reply(client, &descriptor, sizeof descriptor, 0);
        } else if (SameRequest(request, HIDIOCGRAWPHYS(0))) {
            ReplyString(client, h.Identity.Phys, _IOC_SIZE(request));
        } else if (SameRequest(request, HIDIOCGRAWNAME(0))) {
            ReplyString(client, h.Name, _IOC_SIZE(request));
        } else if (h.SendsOutput && SameRequest(request, HIDIOCSOUTPUT(0))) {
            h.SendOutput(client, _IOC_SIZE(request));
        } else {
            umockdev_ioctl_client_complete(client, -1, ENOTTY);
        }
        return TRUE;
    }

    static gboolean OnWrite(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self)
    {
        auto& h = *static_cast<Handler*>(self);
        std::lock_guard lock(h.Guard);
        if (!h.WriteErrno)
            return FALSE; // on to the pseudo-terminal
        umockdev_ioctl_client_complete(client, -1, h.WriteErrno);
        return TRUE;
    }

    static gboolean OnRead(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self)
    {
        auto& h = *static_cast<Handler*>(self);
        std::lock_guard lock(h.Guard);
        if (!h.ReadExtra)
            return FALSE;
        UMockdevIoctlData* buffer = umockdev_ioctl_client_get_arg(client);
        std::vector<guint8> filler(static_cast<std::size_t>(buffer->data_len), 0x01);
        umockdev_ioctl_data_update(buffer, 0, filler.data(), static_cast<gint>(filler.size()));
        umockdev_ioctl_client_complete(client, buffer->data_len + h.ReadExtra, 0);
        return TRUE;
    }
};

FakeHidraw::FakeHidraw() : testbed_(umockdev_testbed_new()) {}

FakeHidraw::~FakeHidraw()
{
    for (auto& [devNode, handler] : handlers_) {
        g_object_unref(handler->Base);
        delete handler;
    }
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
                                    const std::vector<std::uint8_t>& descriptor, std::uint32_t bus, bool answersIoctls)
{
    // The lowest free number, as the kernel hands out hidraw minors.
    int number = nextNumber_;
    if (!freeNumbers_.empty()) {
        number = *freeNumbers_.begin();
        freeNumbers_.erase(freeNumbers_.begin());
    } else {
        ++nextNumber_;
    }
    char hidName[32];
    // The HID device's own number only grows, as the kernel's does: a device
    // plugged in again is a new device, even on the node it had before.
    std::snprintf(hidName, sizeof hidName, "%04X:%04X:%04X.%04X", bus, vendor, product, ++plugs_);
    Device device;
    // libudev lists devices by sysfs path: the number keeps them in plug order.
    char port[64];
    std::snprintf(port, sizeof port, "/sys/devices/platform/emulated%05d/", number);
    device.HidSysPath = std::string(port) + hidName;
    device.HidrawSysPath = device.HidSysPath + "/hidraw/hidraw" + std::to_string(number);
    device.DevNode = "/dev/hidraw" + std::to_string(number);
    const std::string name = "Emulated matrix " + std::to_string(number);
    const std::string phys = "emulated-" + std::to_string(number) + "/input0";

    // A raw pseudo-terminal of its own for every plug, so that a node can
    // come back after an unplug.
    int slave = -1;
    if (openpty(&device.Master, &slave, nullptr, nullptr, nullptr) != 0)
        return device;
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    fcntl(device.Master, F_SETFL, fcntl(device.Master, F_GETFL) | O_NONBLOCK);
    // A program the test starts must not hold our end: an unplug would not
    // hang up the node it has open.
    fcntl(device.Master, F_SETFD, FD_CLOEXEC);
    char slaveName[64] = {};
    ttyname_r(slave, slaveName, sizeof slaveName);
    close(slave);
    const std::string devDir = RootPath("/dev");
    mkdir(devDir.c_str(), 0755);
    symlink(slaveName, RootPath(device.DevNode).c_str());

    // Attached before the device appears: whoever opens the node on its
    // add event already gets the answers. A node number that comes back
    // keeps its handler, which now answers for the new device.
    Handler* handler = HandlerOf(device);
    if (!handler) {
        handler = new Handler;
        handler->Base = umockdev_ioctl_base_new();
        g_signal_connect(handler->Base, "handle-ioctl", G_CALLBACK(Handler::OnIoctl), handler);
        g_signal_connect(handler->Base, "handle-write", G_CALLBACK(Handler::OnWrite), handler);
        g_signal_connect(handler->Base, "handle-read", G_CALLBACK(Handler::OnRead), handler);
        GError* error = nullptr;
        if (!umockdev_testbed_attach_ioctl(testbed_, device.DevNode.c_str(), handler->Base, &error)) {
            std::fprintf(stderr, "cannot attach ioctl handler: %s\n", error->message);
            g_clear_error(&error);
        }
        handlers_[device.DevNode] = handler;
    }
    {
        std::lock_guard lock(handler->Guard);
        handler->Answers = answersIoctls;
        handler->Identity = {bus, vendor, product, phys};
        handler->Name = name;
        handler->Descriptor = descriptor;
        handler->WriteErrno = 0;
        handler->ReadExtra = 0;
        handler->SendsOutput = true;
        handler->Terminal = slaveName;
    }

    // The HID parent first: the node's add event goes out as soon as the node
    // exists, and whoever handles it looks for the parent's properties.
    char record[8192];
    std::snprintf(record, sizeof record,
                  "P: %s\n"
                  "E: SUBSYSTEM=hid\n"
                  "E: HID_ID=%04X:%08X:%08X\n"
                  "E: HID_NAME=%s\n"
                  "E: HID_PHYS=%s\n"
                  "E: HID_UNIQ=\n"
                  "H: report_descriptor=%s\n"
                  "\n"
                  "P: %s\n"
                  "E: SUBSYSTEM=hidraw\n"
                  "E: DEVNAME=%s\n"
                  "A: dev=240:%d\\n\n"
                  "L: device=../../../%s\n",
                  device.HidSysPath.substr(4).c_str(), bus, vendor, product, name.c_str(), phys.c_str(),
                  HexText(descriptor).c_str(), device.HidrawSysPath.substr(4).c_str(), device.DevNode.c_str(), number,
                  hidName);
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed_, record, &error)) {
        std::fprintf(stderr, "cannot add device: %s\n", error->message);
        g_clear_error(&error);
    }
    return device;
}

void FakeHidraw::Unplug(Device& device)
{
    umockdev_testbed_uevent(testbed_, device.HidrawSysPath.c_str(), "remove");
    umockdev_testbed_remove_device(testbed_, device.HidrawSysPath.c_str());
    umockdev_testbed_remove_device(testbed_, device.HidSysPath.c_str());
    const int number = std::stoi(device.DevNode.substr(std::strlen("/dev/hidraw")));
    freeNumbers_.insert(number);
    // umockdev leaves the device number's link behind, which the next device
    // on this number needs.
    unlink(RootPath("/sys/dev/char/240:" + std::to_string(number)).c_str());
    unlink(RootPath(device.DevNode).c_str());
    if (device.Master >= 0)
        close(device.Master);
    device.Master = -1;
}

std::vector<std::uint8_t> FakeHidraw::Written(const Device& device, std::size_t expected,
                                              std::chrono::milliseconds wait)
{
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    for (;;) {
        // Wait while bytes are still due; after that only take what is there.
        int timeoutMs = 0;
        if (bytes.size() < expected)
            timeoutMs = int(wait.count());
        else if (expected == 0 && bytes.empty())
            timeoutMs = 50;
        pollfd ready{device.Master, POLLIN, 0};
        if (poll(&ready, 1, timeoutMs) <= 0)
            break;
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

FakeHidraw::Handler* FakeHidraw::HandlerOf(const Device& device) const
{
    auto it = handlers_.find(device.DevNode);
    return it == handlers_.end() ? nullptr : it->second;
}

FakeHidraw::Answer FakeHidraw::Identity(const Device& device) const
{
    Handler* h = HandlerOf(device);
    std::lock_guard lock(h->Guard);
    return h->Identity;
}

void FakeHidraw::AnswerAs(const Device& device, const Answer& answer)
{
    Handler* h = HandlerOf(device);
    std::lock_guard lock(h->Guard);
    h->Identity = answer;
}

void FakeHidraw::FailWrites(const Device& device, int writeErrno)
{
    Handler* h = HandlerOf(device);
    std::lock_guard lock(h->Guard);
    h->WriteErrno = writeErrno;
}

void FakeHidraw::KnowOutputIoctl(const Device& device, bool knows)
{
    Handler* h = HandlerOf(device);
    std::lock_guard lock(h->Guard);
    h->SendsOutput = knows;
}

void FakeHidraw::OverclaimReads(const Device& device, int extra)
{
    Handler* h = HandlerOf(device);
    std::lock_guard lock(h->Guard);
    h->ReadExtra = extra;
}
