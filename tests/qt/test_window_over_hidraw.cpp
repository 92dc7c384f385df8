// The real window over the real Linux backend: libudev enumeration and
// monitor, sysfs and /dev/hidrawN, all emulated by umockdev. The backend's
// own cases, with no window, are in tests/device/linux/.

#include "tests/support/fake_hidraw.h"

#include "tests/support/device_list_started.h"
#include "tests/support/hidraw_cases.h"
#include "device/led_matrix.h"
#include "qt/leds_widget.h"
#include "qt/qt_event_loop.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <unistd.h>

using namespace hidraw_cases;

namespace {

struct Window {
    qt::QtEventLoop Loop;
    qt::LedsWidget Form{device::CreatePlatformHidBackend(Loop), Loop};
    Window()
    {
        Form.show();
        Started = DeviceListStarted(Form); // the first scan
    }
    bool Started = false;
    void ClickLed(int c, int r)
    {
        QTest::mouseClick(Form.windowHandle(), Qt::LeftButton, {}, Form.Led(c, r)->geometry().center());
    }
};

} // namespace

class WindowOverHidrawTest : public QObject {
    Q_OBJECT
private slots:
    void clickWritesEachMatchingNodeTwice();
    void clickOnANodeGoneBeforeThePassStillShows();
    void readOfASilentDeviceChangesNothingOnScreen();
};

void WindowOverHidrawTest::clickWritesEachMatchingNodeTwice()
{
    FakeHidraw fake;
    auto first = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    auto other = fake.Plug(device::kLedMatrix.VendorId + 1, 0x0140, descriptors::kMatrix);
    auto keyboard = fake.Plug(0x046A, 0x0011, descriptors::kKeyboard);
    auto second = fake.Plug(device::kLedMatrix.VendorId, 0x015F, descriptors::kMatrix);
    Window w;
    QVERIFY(w.Started);
    QVERIFY(fake.Written(first, 0).empty()); // start-up writes nothing

    w.ClickLed(6, 1);
    const Bytes report = RowReport(1, 0x40);
    QCOMPARE(fake.Written(first, 18), Repeated(report, 2));
    QCOMPARE(fake.Written(second, 18), Repeated(report, 2));
    QVERIFY(fake.Written(other, 0).empty());
    QVERIFY(fake.Written(keyboard, 0).empty());
}

// What the window shows when the pass skips a node that went (the link's
// side of it is in tests/device/linux/).
void WindowOverHidrawTest::clickOnANodeGoneBeforeThePassStillShows()
{
    FakeHidraw fake;
    auto gone = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    auto stays = fake.Plug(device::kLedMatrix.VendorId, 0x0141, descriptors::kMatrix);
    Window w;
    QVERIFY(w.Started);
    // The node disappears; the list does not know yet.
    QCOMPARE(::unlink(fake.RootPath(gone.DevNode).c_str()), 0);
    w.ClickLed(7, 7);
    QCOMPARE(fake.Written(stays, 18), Repeated(RowReport(7, 0x80), 2));
    QVERIFY(fake.Written(gone, 0).empty());
    QCOMPARE(w.Form.Field(7)->text(), QStringLiteral("80"));
}

// A read that gives up at its bound leaves the window as it was.
void WindowOverHidrawTest::readOfASilentDeviceChangesNothingOnScreen()
{
    FakeHidraw fake;
    auto matrix = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    Window w;
    QVERIFY(w.Started);
    w.ClickLed(4, 4);
    fake.Written(matrix, 18);
    const device::LedReport before = w.Form.Editor().Shown().Report();
    // Nothing is fed: the read gives up at its bound, and nothing changes.
    QTest::mouseClick(w.Form.Read, Qt::LeftButton);
    QCOMPARE(int(w.Form.Editor().LastReadBytes()), 0);
    QCOMPARE(w.Form.Editor().Shown().Report(), before);
    QCOMPARE(w.Form.Field(4)->text(), QStringLiteral("10"));
    QVERIFY(w.Form.Led(4, 4)->Down());
}

LEDS_UMOCKDEV_TEST_MAIN(WindowOverHidrawTest)

#include "test_window_over_hidraw.moc"
