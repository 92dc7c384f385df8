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
};

void WindowOverHidrawTest::clickWritesEachMatchingNodeTwice()
{
    FakeHidraw fake;
    auto first = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    auto other = fake.Plug(0x07C1, 0x0140, descriptors::kMatrix);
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

LEDS_UMOCKDEV_TEST_MAIN(WindowOverHidrawTest)

#include "test_window_over_hidraw.moc"
