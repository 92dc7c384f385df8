// The real window on a real X server: an Xvfb of the test's own, the
// window shown and grabbed from the screen, checked against the layout.
// The grab is saved as real_window.png in the build folder.

#include "qt/leds_widget.h"
#include "qt/qt_event_loop.h"
#include "device/memory_hid_backend.h"
#include "tests/qt/own_x_server.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

QRgb Pixel(const QImage& image, QPoint at) { return image.pixel(at) & 0xFFFFFF; }

} // namespace

class RealWindowTest : public QObject {
    Q_OBJECT
private slots:
    void grabMatchesTheLayout();
};

void RealWindowTest::grabMatchesTheLayout()
{
    qt::QtEventLoop loop;
    qt::LedsWidget form(std::make_unique<device::MemoryHidBackend>(loop), loop);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Centred with its frame on the screen (this server has no window manager, so no frame).
    const QRect screen = form.screen()->geometry();
    QTRY_COMPARE(form.frameGeometry().center(), screen.center());
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, form.Led(3, 5)->geometry().center());
    QVERIFY(form.Led(3, 5)->Down());
    QCoreApplication::processEvents();

    // Until the server has drawn the window the grab may come back empty.
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT((shot = form.screen()->grabWindow(form.winId()).toImage(),
                              Pixel(shot, {8 + 4 + 7, 8 + 3 + 7}) == 0x800000),
                             5000);
    QVERIFY(shot.save(QStringLiteral(LEDS_BUILD_DIR "/real_window.png")));
    QCOMPARE(shot.size(), QSize(234, 234));

    // The lens, in the middle of each picture: dark red off, bright red lit
    // (the lit one is sunken, one pixel right and down).
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const bool lit = c == 3 && r == 5;
            const QPoint lens(8 + 23 * c + 4 + 7 + lit, 8 + 22 * r + 3 + 7 + lit);
            QCOMPARE(Pixel(shot, lens), lit ? QRgb(0xFF0000) : QRgb(0x800000));
        }
    // The fields start at x 204, the push buttons at y 200: the face shows
    // just before, the control's own frame from there on.
    const QRgb face = form.palette().color(QPalette::Button).rgb() & 0xFFFFFF;
    for (int r = 0; r < 8; ++r) {
        QCOMPARE(Pixel(shot, {203, 8 + 22 * r + 10}), face);
        QVERIFY(Pixel(shot, {204, 8 + 22 * r + 10}) != face);
    }
    for (int left : {8, 75, 142}) {
        QCOMPARE(Pixel(shot, {left + 24, 199}), face);
        QVERIFY(Pixel(shot, {left + 24, 200}) != face);
    }
}

int main(int argc, char* argv[]) { return RunOnOwnXServer<RealWindowTest>(argc, argv); }

#include "test_real_window.moc"
