// The Linux backend under faults and churn, through the real interfaces
// emulated by umockdev: whatever a device does, the program neither
// crashes nor strays beyond its 64-byte buffers, and the other matrices
// still get their reports.

#include "tests/support/fake_hidraw.h"

#include "tests/support/device_list_started.h"
#include "qt/leds_widget.h"
#include "qt/qt_event_loop.h"
#include "tests/support/process_stats.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using Bytes = std::vector<std::uint8_t>;

namespace {

// Root passes every permission check by its capabilities: without them in
// the effective set, a node's mode bits count for us as for anyone.
bool SetDacOverride(bool on)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        if (on)
            data[cap / 32].effective |= 1u << (cap % 32);
        else
            data[cap / 32].effective &= ~(1u << (cap % 32));
    }
    return syscall(SYS_capset, &header, data) == 0;
}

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

Q_DECLARE_METATYPE(Fault)

class HidrawReliabilityTest : public QObject {
    Q_OBJECT
private slots:
    void faultsStayWithTheFaultyDevice_data();
    void faultsStayWithTheFaultyDevice();
    void hotPlugChurn();
};

void HidrawReliabilityTest::faultsStayWithTheFaultyDevice_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("bytesRead");
    QTest::addColumn<int>("faultyReceives"); // bytes the faulty device is sent by the click
    QTest::newRow("open refused: node missing") << Fault::NodeMissing << 0 << 0;
    QTest::newRow("open refused: no access") << Fault::NodeNotAccessible << 0 << 0;
    QTest::newRow("write fails: EIO") << Fault::WriteEio << 0 << 0;
    QTest::newRow("write fails: ENODEV") << Fault::WriteEnodev << 0 << 0;
    QTest::newRow("write fails: EPIPE") << Fault::WriteEpipe << 0 << 0;
    QTest::newRow("gone between scan and pass") << Fault::GoneBetweenScanAndPass << 0 << 0;
    QTest::newRow("read never delivers") << Fault::ReadNeverDelivers << 0 << 18;
    QTest::newRow("one-byte read") << Fault::OneByteRead << 1 << 18; // numbered: its ID in byte 0
    QTest::newRow("report longer than the buffer") << Fault::ReportLongerThanBuffer << 64 << 18;
    QTest::newRow("no output report") << Fault::NoOutputReport << 0 << 0;
}

void HidrawReliabilityTest::faultsStayWithTheFaultyDevice()
{
    QFETCH(Fault, fault);
    QFETCH(int, bytesRead);
    QFETCH(int, faultyReceives);

    FakeHidraw fake;
    Bytes descriptor = descriptors::kMatrix;
    if (fault == Fault::OneByteRead)
        descriptor = descriptors::kNumberedMatrix;
    else if (fault == Fault::ReportLongerThanBuffer)
        descriptor = descriptors::kLongInput;
    else if (fault == Fault::NoOutputReport)
        descriptor = descriptors::kInputOnly;
    auto faulty = fake.Plug(0x07C0, 0x0140, descriptor);
    auto healthy = fake.Plug(0x07C0, 0x0141, descriptors::kMatrix);
    const int writeErrno = fault == Fault::WriteEio      ? EIO
                           : fault == Fault::WriteEnodev ? ENODEV
                           : fault == Fault::WriteEpipe  ? EPIPE
                                                         : 0;
    if (writeErrno)
        fake.FailWrites(faulty, writeErrno);

    qt::QtEventLoop loop;
    qt::LedsWidget form(device::CreatePlatformHidBackend(loop), loop);
    form.show();
    QVERIFY(DeviceListStarted(form)); // the first scan

    char slave[256] = {};
    switch (fault) {
    case Fault::NodeMissing:
    case Fault::GoneBetweenScanAndPass:
        QCOMPARE(::unlink(fake.RootPath(faulty.DevNode).c_str()), 0);
        break;
    case Fault::NodeNotAccessible:
        QVERIFY(::readlink(fake.RootPath(faulty.DevNode).c_str(), slave, sizeof slave - 1) > 0);
        QCOMPARE(::chmod(slave, 0), 0);
        QVERIFY(SetDacOverride(false));
        break;
    case Fault::OneByteRead: fake.Feed(faulty, {0x01}); break;
    case Fault::ReportLongerThanBuffer: fake.Feed(faulty, Bytes(99, 0xA5)); break;
    default: break;
    }

    QTest::mouseClick(form.Read, Qt::LeftButton);
    form.Led(2, 0)->click(); // the pass runs before any event can update the list
    if (fault == Fault::NodeNotAccessible)
        QVERIFY(SetDacOverride(true));

    QCOMPARE(int(form.Editor().LastReadBytes()), bytesRead);
    QCOMPARE(fake.Written(healthy, 18).size(), std::size_t{18});
    // Whatever reached the faulty device were whole 9-byte reports.
    QCOMPARE(int(fake.Written(faulty, std::size_t(faultyReceives)).size()), faultyReceives);
    if (fault == Fault::OneByteRead)
        QCOMPARE(form.Field(1)->text(), QStringLiteral("00")); // the report ID alone clears the grid
    if (fault == Fault::ReportLongerThanBuffer)
        QCOMPARE(form.Field(7)->text(), QStringLiteral("A5"));
}

void HidrawReliabilityTest::hotPlugChurn()
{
    FakeHidraw fake;
    auto first = fake.Plug(0x07C0, 0x0140, descriptors::kMatrix);
    auto other = fake.Plug(0x046D, 0xC077, descriptors::kMatrix);
    auto last = fake.Plug(0x07C0, 0x015F, descriptors::kMatrix);
    qt::QtEventLoop loop;
    qt::LedsWidget form(device::CreatePlatformHidBackend(loop), loop);
    form.show();
    device::DeviceList& list = form.Editor().Link().Devices();
    QVERIFY(WaitUntil([&] { return list.Count() == 3; }));

    // Counted after a warm-up. umockdev serves each open of an emulated node
    // over a Unix socket under the testbed's ioctl/ folder, and its thread
    // closes its end of a connection some time after we closed the node: its
    // ends come and go, ours are counted.
    const QByteArray emulationSockets = QByteArray::fromStdString(fake.RootPath("/ioctl/"));
    QMap<int, QByteArray> fdsAfterWarmUp;
    long residentAfterWarmUp = 0;
    constexpr int kCycles = 1000;
    constexpr int kWarmUp = 50;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        if (cycle == kWarmUp) {
            fdsAfterWarmUp = OpenFdsBesideSocketsUnder(emulationSockets);
            residentAfterWarmUp = ResidentBytes();
        }
        auto churned = fake.Plug(0x07C0, 0x0150, descriptors::kMatrix);
        QVERIFY(WaitUntil([&] { return list.Count() == 4; }));
        form.Led(cycle % 8, 0)->click();
        QCOMPARE(fake.Written(churned, 18).size(), std::size_t{18});
        fake.Unplug(churned);
        QVERIFY(WaitUntil([&] { return list.Count() == 3; }));
        form.Led(cycle % 8, 1)->click();
        QCOMPARE(fake.Written(first, 36).size(), std::size_t{36});
        QCOMPARE(fake.Written(last, 36).size(), std::size_t{36});
    }
    QVERIFY(fake.Written(other, 0).empty());
    QCOMPARE(int(list.Device(0).ProductID()), 0x0140);
    QCOMPARE(int(list.Device(1).ProductID()), 0xC077);
    QCOMPARE(int(list.Device(2).ProductID()), 0x015F);
    const QMap<int, QByteArray> fdsAtEnd = OpenFdsBesideSocketsUnder(emulationSockets);
    QVERIFY2(fdsAtEnd.size() == fdsAfterWarmUp.size(), qPrintable(FdDifference(fdsAfterWarmUp, fdsAtEnd)));
    const long growth = ResidentBytes() - residentAfterWarmUp;
    // Each cycle's two clicks open the three matrices twice, then two twice.
    const long emulatorGrowth = EmulatorGrowthOfCheckedOpens(first.DevNode, (kCycles - kWarmUp) * 10);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory back on purpose; its leak check
    // stands in for this figure there.
    qInfo("resident memory grew by %ld bytes (not checked under AddressSanitizer)", growth);
#else
    QVERIFY2(growth <= emulatorGrowth + 2 * 1024 * 1024,
             qPrintable(QStringLiteral("resident memory grew by %1 bytes, the emulation's share %2")
                            .arg(growth)
                            .arg(emulatorGrowth)));
#endif
}

LEDS_UMOCKDEV_TEST_MAIN(HidrawReliabilityTest)

#include "test_hidraw_reliability.moc"
