#include "qt/led_glyph.h"

#include "glyph/led_glyph_pixels.h"

#include <QImage>

namespace qt {

LedGlyph LedGlyph::Standard()
{
    // Made once and kept for the life of the process (pixmaps must not
    // outlive the application object's teardown): every LED shares them.
    static const LedGlyph* standard = new LedGlyph;
    return *standard;
}

LedGlyph::LedGlyph()
{
    // The pixels are read in place: no image file, no decoder, no mask.
    const QImage strip(reinterpret_cast<const uchar*>(glyph::kStrip), glyph::kStripWidth, glyph::kPictureSize,
                       glyph::kStripWidth * 4, QImage::Format_ARGB32);
    for (int i = 0; i < glyph::kPictures; ++i)
        pictures_[i] =
            QPixmap::fromImage(strip.copy(i * glyph::kPictureSize, 0, glyph::kPictureSize, glyph::kPictureSize));
}

} // namespace qt
