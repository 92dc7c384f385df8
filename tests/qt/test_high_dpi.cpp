// At a scale factor of 2 the window scales as a whole and the LED glyph
// stays sharp pixel art. Runs with QT_SCALE_FACTOR=2.

#include "tests/qt/leds_widget_fixture.h"

#include <QSet>

class HighDpiTest : public QObject {
    Q_OBJECT
private slots:
    void windowDoublesInDevicePixels();
    void glyphIsNotBlurred();
};

void HighDpiTest::windowDoublesInDevicePixels()
{
    LedsWidgetFixture w;
    QVERIFY(w.Ready());
    QCOMPARE(w.Form.devicePixelRatio(), 2.0);
    QCOMPARE(w.Form.size(), QSize(234, 234)); // the layout is unchanged in logical pixels
    const QPixmap frame = w.Form.grab();
    QCOMPARE(frame.size(), QSize(468, 468));
}

void HighDpiTest::glyphIsNotBlurred()
{
    LedsWidgetFixture w;
    QVERIFY(w.Ready());
    w.Form.Led(1, 0)->SetDown(true);
    for (qt::LedButtonWidget* led : {w.Form.Led(0, 0), w.Form.Led(1, 0)}) {
        const glyph::Picture shown = led->Down() ? glyph::kLitDown : glyph::kOff;
        const QImage picture = led->Glyph.Image(shown).toImage();
        QSet<QRgb> allowed;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) == 255)
                    allowed.insert(picture.pixel(x, y));
        QVERIFY(allowed.size() >= 4);

        // The middle of the picture is lens and bezel only, no face shows there.
        const QImage drawn = led->grab().toImage();
        const QPoint origin =
            2 * (QPoint((23 - 16 + 1) / 2, (22 - 16 + 1) / 2) + (led->Down() ? QPoint(1, 1) : QPoint()));
        for (int y = 8; y < 24; ++y)
            for (int x = 8; x < 24; ++x) {
                const QRgb pixel = drawn.pixel(origin + QPoint(x, y)) | 0xFF000000;
                QVERIFY2(allowed.contains(pixel),
                         qPrintable(
                             QStringLiteral("colour %1 at %2,%3 is not in the glyph").arg(pixel, 8, 16).arg(x).arg(y)));
            }
    }
}

QTEST_MAIN(HighDpiTest)
#include "test_high_dpi.moc"
