/*
 * Cuts a strip of kPictures equally wide pictures, side by side, into masked pixmaps; Standard()
 * loads the built-in strip once and cuts it on each call.
 */
#include "led_glyph.h"

#include <QBitmap>
#include <QImage>

TLedGlyph TLedGlyph::Standard()
{
    static const QImage strip(QStringLiteral(":/leds/led_glyph.xpm"));
    return TLedGlyph(strip);
}

TLedGlyph::TLedGlyph(const QImage& strip)
{
    const int width = strip.width() / kPictures;
    for (int i = 0; i < kPictures; ++i) {
        const QImage picture = strip.copy(i * width, 0, width, strip.height());
        QPixmap pixmap = QPixmap::fromImage(picture);
        // The bottom-left pixel's colour becomes see-through throughout the picture.
        const QRgb transparent = picture.pixel(0, picture.height() - 1);
        pixmap.setMask(QBitmap::fromImage(picture.createMaskFromColor(transparent, Qt::MaskInColor)));
        pictures_[i] = pixmap;
    }
}
