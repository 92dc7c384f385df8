#include "led_glyph.h"

#include <QBitmap>
#include <QImage>

TLedGlyph TLedGlyph::Standard()
{
    // Made once and kept for the life of the process (pixmaps must not
    // outlive the application object's teardown): every LED shares them.
    static const TLedGlyph* standard = new TLedGlyph(QImage(QStringLiteral(":/leds/led_glyph.xpm")));
    return *standard;
}

TLedGlyph::TLedGlyph(const QImage& strip)
{
    const int width = strip.width() / kPictures;
    for (int i = 0; i < kPictures; ++i) {
        const QImage picture = strip.copy(i * width, 0, width, strip.height());
        QPixmap pixmap = QPixmap::fromImage(picture);
        const QRgb transparent = picture.pixel(0, picture.height() - 1);
        pixmap.setMask(QBitmap::fromImage(picture.createMaskFromColor(transparent, Qt::MaskInColor)));
        pictures_[i] = pixmap;
    }
}
