// The Linux backend under faults and churn, through the real interfaces
// emulated by umockdev and the link to the matrices on the plain poll loop:
// whatever a device does, the program neither crashes nor strays beyond its
// 64-byte buffers, and the other matrices still get their reports.

#include "tests/support/fake_hidraw.h"

#include "tests/support/hidraw_cases.h"
#include "tests/support/process_stats.h"
#include "device/led_matrix.h"

#include <doctest/doctest.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace hidraw_cases;

namespace {

// Root passes every permission check by its capabilities. Dropping
// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from the effective set makes a
// node's mode bits count for us as for anyone; a user without them has
// nothing to drop, and gets back exactly the set it had.
struct Capabilities {
    __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct Data[2] = {};
};

bool DropDacOverride(Capabilities& saved)
{
    if (syscall(SYS_capget, &saved.Header, saved.Data) != 0)
        return false;
    Capabilities dropped = saved;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        dropped.Data[cap / 32].effective &= ~(1u << (cap % 32));
    return syscall(SYS_capset, &dropped.Header, dropped.Data) == 0;
}

bool RestoreCapabilities(Capabilities& saved) { return syscall(SYS_capset, &saved.Header, saved.Data) == 0; }

// What the emulation itself keeps of `opens` opens of `devNode` that each
// ask the identity ioctls, measured as resident growth: umockdev keeps
// about a kilobyte for every open of a node with an ioctl handler.
long EmulatorGrowthOfCheckedOpens(const std::string& devNode, int opens)
{
    const long before = ResidentBytes();
    for (int i = 0; i < opens; ++i) {
        const int fd = ::open(devNode.c_str(), O_RDWR | O_CLOEXEC);
        hidraw_devinfo info{};
        char phys[256];
        ::ioctl(fd, HIDIOCGRAWINFO, &info);
        ::ioctl(fd, HIDIOCGRAWPHYS(sizeof phys), phys);
        ::close(fd);
    }
    return ResidentBytes() - before;
}

enum class Fault {
    NodeMissing,
    NodeNotAccessible,
    WriteEio,
    WriteEnodev,
    WriteEpipe,
    GoneBetweenScanAndPass,
    ReadNeverDelivers,
    OneByteRead,
    ReportLongerThanBuffer,
    NoOutputReport,
};

} // namespace

TEST_CASE("faults stay with the faulty device")
{
    const struct {
        const char* Name;
        Fault Kind;
        int BytesRead;
        int FaultyReceives; // bytes the faulty device is sent by the two sends
    } cases[] = {
        {"open refused: node missing", Fault::NodeMissing, 0, 0},
        {"open refused: no access", Fault::NodeNotAccessible, 0, 0},
        {"write fails: EIO", Fault::WriteEio, 0, 0},
        {"write fails: ENODEV", Fault::WriteEnodev, 0, 0},
        {"write fails: EPIPE", Fault::WriteEpipe, 0, 0},
        {"gone between scan and pass", Fault::GoneBetweenScanAndPass, 0, 0},
        {"read never delivers", Fault::ReadNeverDelivers, 0, 18},
        {"one-byte read", Fault::OneByteRead, 1, 18}, // numbered: its ID in byte 0
        {"report longer than the buffer", Fault::ReportLongerThanBuffer, 64, 18},
        {"no output report", Fault::NoOutputReport, 0, 0},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.Name));
        const Fault fault = c.Kind;
        FakeHidraw fake;
        Bytes descriptor = descriptors::kMatrix;
        if (fault == Fault::OneByteRead)
            descriptor = descriptors::kNumberedMatrix;
        else if (fault == Fault::ReportLongerThanBuffer)
            descriptor = descriptors::kLongInput;
        else if (fault == Fault::NoOutputReport)
            descriptor = descriptors::kInputOnly;
        auto faulty = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptor);
        auto healthy = fake.Plug(device::kLedMatrix.VendorId, 0x0141, descriptors::kMatrix);
        const int writeErrno = fault == Fault::WriteEio      ? EIO
                               : fault == Fault::WriteEnodev ? ENODEV
                               : fault == Fault::WriteEpipe  ? EPIPE
                                                             : 0;
        if (writeErrno)
            fake.FailWrites(faulty, writeErrno);

        HidrawLink link;
        REQUIRE(link.Start()); // the first scan

        char slave[256] = {};
        Capabilities saved;
        switch (fault) {
        case Fault::NodeMissing:
        case Fault::GoneBetweenScanAndPass:
            REQUIRE(::unlink(fake.RootPath(faulty.DevNode).c_str()) == 0);
            break;
        case Fault::NodeNotAccessible:
            REQUIRE(::readlink(fake.RootPath(faulty.DevNode).c_str(), slave, sizeof slave - 1) > 0);
            REQUIRE(::chmod(slave, 0) == 0);
            REQUIRE(DropDacOverride(saved));
            break;
        case Fault::OneByteRead:
            fake.Feed(faulty, {0x01});
            break;
        case Fault::ReportLongerThanBuffer:
            fake.Feed(faulty, Bytes(99, 0xA5));
            break;
        default:
            break;
        }

        device::LedReport read{};
        const std::size_t bytesRead = link.Matrices.ReadFirst(read);
        // The pass runs with no turn of the loop between, so no event can update the list.
        link.SendAsAClick(RowLedReport(0, 0x04));
        if (fault == Fault::NodeNotAccessible)
            REQUIRE(RestoreCapabilities(saved));

        CHECK(int(bytesRead) == c.BytesRead);
        CHECK(fake.Written(healthy, 18).size() == std::size_t{18});
        // Whatever reached the faulty device were whole 9-byte reports.
        CHECK(int(fake.Written(faulty, std::size_t(c.FaultyReceives)).size()) == c.FaultyReceives);
        if (fault == Fault::OneByteRead)
            CHECK(read[device::led_report::RowByte(1)] == 0x00); // the report ID alone, the rows zero
        if (fault == Fault::ReportLongerThanBuffer)
            CHECK(read[device::led_report::RowByte(7)] == 0xA5);
    }
}

TEST_CASE("hot plug churn leaves nothing behind")
{
    FakeHidraw fake;
    auto first = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    auto other = fake.Plug(0x046D, 0xC077, descriptors::kMatrix);
    auto last = fake.Plug(device::kLedMatrix.VendorId, 0x015F, descriptors::kMatrix);
    HidrawLink link;
    device::DeviceList& list = link.Devices();
    REQUIRE(link.Start());
    REQUIRE(link.WaitForCount(3));

    // Counted after a warm-up. umockdev serves each open of an emulated node
    // over a Unix socket under the testbed's ioctl/ folder, and its thread
    // closes its end of a connection some time after we closed the node: its
    // ends come and go, ours are counted.
    const std::string emulationSockets = fake.RootPath("/ioctl/");
    std::map<int, std::string> fdsAfterWarmUp;
    long residentAfterWarmUp = 0;
    constexpr int kCycles = 1000;
    constexpr int kWarmUp = 50;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        if (cycle == kWarmUp) {
            fdsAfterWarmUp = OpenFdsBesideSocketsUnder(emulationSockets);
            residentAfterWarmUp = ResidentBytes();
        }
        auto churned = fake.Plug(device::kLedMatrix.VendorId, 0x0150, descriptors::kMatrix);
        REQUIRE(link.WaitForCount(4));
        link.SendAsAClick(RowLedReport(0, std::uint8_t(1u << (cycle % 8))));
        REQUIRE(fake.Written(churned, 18).size() == std::size_t{18});
        fake.Unplug(churned);
        REQUIRE(link.WaitForCount(3));
        link.SendAsAClick(RowLedReport(1, std::uint8_t(1u << (cycle % 8))));
        REQUIRE(fake.Written(first, 36).size() == std::size_t{36});
        REQUIRE(fake.Written(last, 36).size() == std::size_t{36});
    }
    CHECK(fake.Written(other, 0).empty());
    CHECK(int(list.Device(0).ProductId()) == 0x0140);
    CHECK(int(list.Device(1).ProductId()) == 0xC077);
    CHECK(int(list.Device(2).ProductId()) == 0x015F);
    const std::map<int, std::string> fdsAtEnd = OpenFdsBesideSocketsUnder(emulationSockets);
    INFO(FdDifference(fdsAfterWarmUp, fdsAtEnd));
    CHECK(fdsAtEnd.size() == fdsAfterWarmUp.size());
    const long growth = ResidentBytes() - residentAfterWarmUp;
    // Each cycle sends twice to the three matrices, then twice to two: ten opens.
    const long emulatorGrowth = EmulatorGrowthOfCheckedOpens(first.DevNode, (kCycles - kWarmUp) * 10);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory back on purpose; its leak check
    // stands in for this figure there.
    MESSAGE("resident memory grew by ", growth, " bytes (not checked under AddressSanitizer)");
#else
    INFO("resident memory grew by ", growth, " bytes, the emulation's share ", emulatorGrowth);
    CHECK(growth <= emulatorGrowth + 2 * 1024 * 1024);
#endif
}
