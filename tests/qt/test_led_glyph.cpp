// The LED glyph: four 16 x 16 pictures on a ground that shows the button
// face through, off with a dark red lens, lit with a bright one; pixel for
// pixel the pictures of the recorded XPM, whose olive ground was transparent.

#include "qt/led_glyph.h"

#include <QImage>
#include <QSet>
#include <QTest>

namespace {

constexpr QRgb kOlive = 0x808000;
constexpr QRgb kDarkRed = 0x800000;
constexpr QRgb kRed = 0xFF0000;

} // namespace

class LedGlyphTest : public QObject {
    Q_OBJECT
private slots:
    void picturesAreTheRecordedOnes();
    void pictures_data();
    void pictures();
};

void LedGlyphTest::picturesAreTheRecordedOnes()
{
    const QImage strip(QStringLiteral(LEDS_TEST_DATA "/led_glyph.xpm"));
    QCOMPARE(strip.size(), QSize(64, 16));
    for (int i = 0; i < glyph::kPictures; ++i) {
        const QImage recorded = strip.copy(i * 16, 0, 16, 16);
        const QRgb ground = recorded.pixel(0, 15); // each picture's bottom-left pixel
        QCOMPARE(ground & 0xFFFFFF, kOlive);
        const QImage image = qt::LedGlyph::Standard().Image(glyph::Picture(i)).toImage();
        QCOMPARE(image.size(), QSize(16, 16));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QRgb want = recorded.pixel(x, y);
                const QRgb got = image.pixel(x, y);
                if (want == ground)
                    QVERIFY2(qAlpha(got) == 0, qPrintable(QStringLiteral("picture %1 (%2, %3)").arg(i).arg(x).arg(y)));
                else
                    QVERIFY2(got == (want | 0xFF000000u),
                             qPrintable(QStringLiteral("picture %1 (%2, %3)").arg(i).arg(x).arg(y)));
            }
    }
}

void LedGlyphTest::pictures_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("lens");
    QTest::newRow("off") << int(glyph::kOff) << int(kDarkRed);
    QTest::newRow("disabled") << int(glyph::kDisabled) << -1;
    QTest::newRow("lit") << int(glyph::kLit) << int(kRed);
    QTest::newRow("lit, held down") << int(glyph::kLitDown) << int(kRed);
}

void LedGlyphTest::pictures()
{
    QFETCH(int, picture);
    QFETCH(int, lens);
    const QImage image = qt::LedGlyph::Standard().Image(glyph::Picture(picture)).toImage();
    QCOMPARE(image.size(), QSize(16, 16));
    // The ground is transparent, the LED itself opaque.
    QCOMPARE(qAlpha(image.pixel(0, 15)), 0);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(7, 7)), 255);
    QSet<QRgb> opaque;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                opaque.insert(image.pixel(x, y) & 0xFFFFFF);
    QVERIFY(!opaque.contains(kOlive));
    if (lens < 0) {
        QVERIFY(opaque.size() <= 2); // grey and white only
        for (QRgb c : opaque)
            QVERIFY(c == 0x808080 || c == 0xFFFFFF);
    } else {
        QCOMPARE(image.pixel(7, 7) & 0xFFFFFF, QRgb(lens));
        QVERIFY(opaque.contains(0x000000)); // the black bezel
        QVERIFY(opaque.contains(0xFFFFFF)); // its highlight
    }
}

QTEST_MAIN(LedGlyphTest)
#include "test_led_glyph.moc"
