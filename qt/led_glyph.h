#pragma once

#include <QPixmap>

// The pictures every LED button shows, made from the glyph's pixels
// (led_glyph_pixels.h), whose transparent ground shows the button face.
class TLedGlyph {
public:
    enum Picture { Off = 0, Disabled = 1, Lit = 2, LitDown = 3 };
    static constexpr int kPictures = 4;
    static constexpr int kPictureSize = 16;

    // The program's own glyph, made once.
    static TLedGlyph Standard();

    const QPixmap& Image(Picture picture) const { return pictures_[picture]; }

private:
    TLedGlyph();

    QPixmap pictures_[kPictures];
};
