#include "qt/led_glyph.h"

#include "glyph/led_glyph_pixels.h"

#include <QImage>

static_assert(TLedGlyph::kPictures == led_glyph::kPictures && TLedGlyph::kPictureSize == led_glyph::kPictureSize);

TLedGlyph TLedGlyph::Standard()
{
    // Made once and kept for the life of the process (pixmaps must not
    // outlive the application object's teardown): every LED shares them.
    static const TLedGlyph* standard = new TLedGlyph;
    return *standard;
}

TLedGlyph::TLedGlyph()
{
    // The pixels are read in place: no image file, no decoder, no mask.
    const QImage strip(reinterpret_cast<const uchar*>(led_glyph::kStrip), led_glyph::kStripWidth,
                       led_glyph::kPictureSize, led_glyph::kStripWidth * 4, QImage::Format_ARGB32);
    for (int i = 0; i < kPictures; ++i)
        pictures_[i] = QPixmap::fromImage(strip.copy(i * kPictureSize, 0, kPictureSize, kPictureSize));
}
