#pragma once

#include "glyph/led_glyph_pixels.h"

#include <QPixmap>

namespace qt {

// The pictures every LED button shows, made from the glyph's pixels
// (led_glyph_pixels.h), whose transparent ground shows the button face.
class LedGlyph {
public:
    // The program's own glyph, made once.
    static LedGlyph Standard();

    const QPixmap& Image(glyph::Picture picture) const { return pictures_[picture]; }

private:
    LedGlyph();

    QPixmap pictures_[glyph::kPictures];
};

} // namespace qt
