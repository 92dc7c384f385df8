#pragma once

// Emulated hidraw devices for the Linux backend's tests, made with umockdev:
// sysfs entries and udev events from a testbed, each device node a raw
// pseudo-terminal whose master end shows the bytes the program wrote and
// feeds it input reports. Include before any Qt header (Qt's "signals"
// keyword breaks a GLib header).

#include <umockdev.h>

#include "tests/support/emulated_descriptors.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

// The main() of a test that needs umockdev: a process not run under it
// exits 77, which CTest reports as skipped, and never passes silently.
#define LEDS_UMOCKDEV_TEST_MAIN(TestClass)                                                                             \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        if (!FakeHidraw::InMockEnvironment()) {                                                                        \
            std::fprintf(stderr, "not under umockdev-wrapper: skipped\n");                                             \
            return 77;                                                                                                 \
        }                                                                                                              \
        QApplication app(argc, argv);                                                                                  \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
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

    // What the emulated node answers to the identity ioctls.
    struct Answer {
        std::uint32_t Bus = 3;
        std::uint16_t Vendor = 0;
        std::uint16_t Product = 0;
        std::string Phys;
    };

    // Adds a HID device with one hidraw node on `bus` (3 = USB). Its node
    // answers the ioctls real hidraw answers (HIDIOCGRAWINFO, HIDIOCGRAWPHYS,
    // HIDIOCGRAWNAME, HIDIOCGRDESCSIZE, HIDIOCGRDESC) with what its sysfs
    // entries say, and takes output reports by HIDIOCSOUTPUT, unless
    // `answersIoctls` is false.
    Device Plug(std::uint16_t vendor, std::uint16_t product, const std::vector<std::uint8_t>& descriptor,
                std::uint32_t bus = 3, bool answersIoctls = true);
    void Unplug(Device& device);

    // What the program wrote to the node since the last call. A pseudo-
    // terminal passes bytes on asynchronously: this waits, at most `wait`
    // for each next chunk, until `expected` bytes are there, and for a moment
    // longer when none are expected, so that a stray write is seen.
    std::vector<std::uint8_t> Written(const Device& device, std::size_t expected,
                                      std::chrono::milliseconds wait = std::chrono::seconds(1));
    // Makes the node deliver `bytes`, as a device sends a report. The node is
    // a byte stream: feed one report at a time.
    void Feed(const Device& device, const std::vector<std::uint8_t>& bytes);

    // Where the node lives in the testbed's own tree.
    std::string RootPath(const std::string& path) const;

    // The sysfs entries' own answer, and a changed one: a node that another
    // device or interface has taken over answers as that one.
    Answer Identity(const Device& device) const;
    void AnswerAs(const Device& device, const Answer& answer);
    // Every later write (write(2) or HIDIOCSOUTPUT) fails with `writeErrno`
    // (0: writes go through again).
    void FailWrites(const Device& device, int writeErrno);
    // Whether the node takes output reports by HIDIOCSOUTPUT, as hidraw
    // does since 5.11 (the default); without it the ioctl fails with ENOTTY.
    void KnowOutputIoctl(const Device& device, bool knows);
    // Every later read reports `extra` bytes more than it was asked for.
    void OverclaimReads(const Device& device, int extra);

    UMockdevTestbed* Testbed() const { return testbed_; }

private:
    struct Handler;
    Handler* HandlerOf(const Device& device) const;

    UMockdevTestbed* testbed_ = nullptr;
    std::map<std::string, Handler*> handlers_; // by device node
    int nextNumber_ = 0;
    int plugs_ = 0;
    std::set<int> freeNumbers_;
};
