#pragma once

// Emulated hidraw devices for the Linux backend's tests, made with umockdev:
// sysfs entries and udev events from a testbed, each device node a raw
// pseudo-terminal whose master end shows the bytes the program wrote and
// feeds it input reports. Include before any Qt header (Qt's "signals"
// keyword breaks a GLib header).

#include <umockdev.h>

#include "emulated_descriptors.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// The main() of a test that needs umockdev: a process not run under it
// exits 77, which CTest reports as skipped, and never passes silently.
#define LEDS_UMOCKDEV_TEST_MAIN(TestClass)                                       \
    int main(int argc, char* argv[])                                             \
    {                                                                            \
        if (!FakeHidraw::InMockEnvironment()) {                                  \
            std::fprintf(stderr, "not under umockdev-wrapper: skipped\n");       \
            return 77;                                                           \
        }                                                                        \
        QApplication app(argc, argv);                                            \
        TestClass test;                                                          \
        return QTest::qExec(&test, argc, argv);                                  \
    }

class FakeHidraw {
public:
    struct Device {
        std::string HidSysPath;    // the HID parent, as the testbed names it ("/sys/devices/...")
        std::string HidrawSysPath; // the hidraw child
        std::string DevNode;       // "/dev/hidrawN"
        int Master = -1;           // our end of the node
    };

    FakeHidraw();
    ~FakeHidraw();
    FakeHidraw(const FakeHidraw&) = delete;
    FakeHidraw& operator=(const FakeHidraw&) = delete;

    // False when the test does not run under umockdev-wrapper. umockdev
    // can tell only once a testbed exists, and keeps its first answer.
    static bool InMockEnvironment();

    Device Plug(std::uint16_t vendor, std::uint16_t product, const std::vector<std::uint8_t>& descriptor);
    void Unplug(Device& device);

    // What the program wrote to the node since the last call. A pseudo-
    // terminal passes bytes on asynchronously: this waits, at most a second,
    // until `expected` bytes are there, and for a moment longer when none are
    // expected, so that a stray write is seen.
    std::vector<std::uint8_t> Written(const Device& device, std::size_t expected);
    // Makes the node deliver `bytes`, as a device sends a report. The node is
    // a byte stream: feed one report at a time.
    void Feed(const Device& device, const std::vector<std::uint8_t>& bytes);

    // Where the node lives in the testbed's own tree.
    std::string RootPath(const std::string& path) const;

    // An ioctl handler that answers HIDIOCGRAWINFO with `vendor`/`product`
    // and fails every write with `writeErrno` when that is not 0. Attach
    // before the program opens the node.
    void AttachHandler(const Device& device, std::optional<std::pair<std::uint16_t, std::uint16_t>> rawInfo,
                       int writeErrno);

    UMockdevTestbed* Testbed() const { return testbed_; }

private:
    UMockdevTestbed* testbed_ = nullptr;
    std::vector<UMockdevIoctlBase*> handlers_;
    int nextNumber_ = 0;
};
