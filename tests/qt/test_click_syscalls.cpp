// One LED click costs exactly what it must: with N matrices, 2N opens, 2N
// output reports sent by HIDIOCSOUTPUT, from each connection's writer
// thread, and 2N closes of their nodes, each open followed by the identity
// check alone (one fstat, HIDIOCGRAWINFO, HIDIOCGRAWPHYS), no read, and no
// sysfs file opened. Counted by a library preloaded in front of umockdev's.

#include "tests/support/fake_hidraw.h"

#include "tests/support/device_list_started.h"

#include "device/led_matrix.h"
#include "qt/leds_widget.h"
#include "qt/qt_event_loop.h"
#include "tests/support/syscall_counts.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

namespace {

const SyscallCounter kCounter = PreloadedSyscallCounter();
const auto Counts = kCounter.Counts;
const auto ResetCounts = kCounter.Reset;

} // namespace

class ClickSyscallsTest : public QObject {
    Q_OBJECT
private slots:
    void clickOpensWritesAndClosesEachMatrixTwice_data();
    void clickOpensWritesAndClosesEachMatrixTwice();
};

void ClickSyscallsTest::clickOpensWritesAndClosesEachMatrixTwice_data()
{
    QTest::addColumn<int>("matrices");
    QTest::newRow("1 matrix") << 1;
    QTest::newRow("8 matrices") << 8;
}

void ClickSyscallsTest::clickOpensWritesAndClosesEachMatrixTwice()
{
    QFETCH(int, matrices);
    FakeHidraw fake;
    std::vector<FakeHidraw::Device> nodes;
    for (int i = 0; i < matrices; ++i)
        nodes.push_back(fake.Plug(device::kLedMatrix.VendorId, std::uint16_t(0x0140 + i), descriptors::kMatrix));
    fake.Plug(0x046D, 0xC077, descriptors::kMatrix); // listed, never opened
    ResetCounts();
    qt::QtEventLoop loop;
    qt::LedsWidget form(device::CreatePlatformHidBackend(loop), loop);
    form.show();
    QVERIFY(DeviceListStarted(form));
    QCOMPARE(form.Editor().Link().Devices().Count(), matrices + 1);
    // Start-up reads the descriptors from sysfs and opens no device.
    QCOMPARE(Counts().HidrawOpens, 0);
    QVERIFY(Counts().SysfsOpens > 0);

    ResetCounts();
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, form.Led(4, 2)->geometry().center());
    const LedsSyscallCounts counted = Counts();
    QVERIFY(form.Led(4, 2)->Down());
    QCOMPARE(counted.HidrawOpens, 2 * matrices);
    QCOMPARE(counted.HidrawOutputReports, 2 * matrices);
    QCOMPARE(counted.HidrawWrites, 0);
    QCOMPARE(counted.HidrawCloses, 2 * matrices);
    QCOMPARE(counted.SysfsOpens, 0);
    QCOMPARE(counted.HidrawFstats, 2 * matrices);
    QCOMPARE(counted.HidrawRawInfos, 2 * matrices);
    QCOMPARE(counted.HidrawRawPhys, 2 * matrices);
    QCOMPARE(counted.HidrawOtherIoctls, 0);
    QCOMPARE(counted.HidrawReads, 0);
    for (const auto& node : nodes)
        QCOMPARE(fake.Written(node, 18).size(), std::size_t{18});
}

int main(int argc, char* argv[])
{
    if (!Counts || !ResetCounts) {
        std::fprintf(stderr, "the syscall counter is not preloaded: skipped\n");
        return 77;
    }
    if (!FakeHidraw::InMockEnvironment()) {
        std::fprintf(stderr, "umockdev is not preloaded: skipped\n");
        return 77;
    }
    QApplication app(argc, argv);
    ClickSyscallsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_click_syscalls.moc"
