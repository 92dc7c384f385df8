#pragma once

#include <QPixmap>

namespace qt {

// The pictures every LED button shows, made from the glyph's pixels
// (led_glyph_pixels.h), whose transparent ground shows the button face.
class LedGlyph {
public:
    enum Picture { Off = 0, Disabled = 1, Lit = 2, LitDown = 3 };
    static constexpr int kPictures = 4;
    static constexpr int kPictureSize = 16;

    // The program's own glyph, made once.
    static LedGlyph Standard();

    const QPixmap& Image(Picture picture) const { return pictures_[picture]; }

private:
    LedGlyph();

    QPixmap pictures_[kPictures];
};

} // namespace qt
