// The LED glyph: four 16 x 16 pictures on an olive ground that shows the
// button face through, off with a dark red lens, lit with a bright one.

#include "led_glyph.h"

#include <QImage>
#include <QSet>
#include <QTest>

namespace {

constexpr QRgb kOlive = 0x808000;
constexpr QRgb kDarkRed = 0x800000;
constexpr QRgb kRed = 0xFF0000;

QSet<QRgb> Colours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) & 0xFFFFFF);
    return colours;
}

} // namespace

class LedGlyphTest : public QObject {
    Q_OBJECT
private slots:
    void stripIsSixteenColourPixelArt();
    void pictures_data();
    void pictures();
};

void LedGlyphTest::stripIsSixteenColourPixelArt()
{
    const QImage strip(QStringLiteral(":/leds/led_glyph.xpm"));
    QCOMPARE(strip.size(), QSize(64, 16));
    QVERIFY(Colours(strip).size() <= 16);
    for (int i = 0; i < TLedGlyph::kPictures; ++i)
        QCOMPARE(strip.pixel(i * 16, 15) & 0xFFFFFF, kOlive); // each picture's bottom-left pixel
}

void LedGlyphTest::pictures_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("lens");
    QTest::newRow("off") << int(TLedGlyph::Off) << int(kDarkRed);
    QTest::newRow("disabled") << int(TLedGlyph::Disabled) << -1;
    QTest::newRow("lit") << int(TLedGlyph::Lit) << int(kRed);
    QTest::newRow("lit, held down") << int(TLedGlyph::LitDown) << int(kRed);
}

void LedGlyphTest::pictures()
{
    QFETCH(int, picture);
    QFETCH(int, lens);
    const QImage image = TLedGlyph::Standard().Image(TLedGlyph::Picture(picture)).toImage();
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
