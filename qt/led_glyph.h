#pragma once

#include <QPixmap>

// The picture every LED button shows: a 64 x 16 image of four 16 x 16
// pictures side by side. In each, the colour of its bottom-left pixel is
// transparent, so the button face shows through.
class TLedGlyph {
public:
    enum Picture { Off = 0, Disabled = 1, Lit = 2, LitDown = 3 };
    static constexpr int kPictures = 4;
    static constexpr int kPictureSize = 16;

    // The program's own glyph, from its resources.
    static TLedGlyph Standard();

    explicit TLedGlyph(const QImage& strip);

    const QPixmap& Image(Picture picture) const { return pictures_[picture]; }

private:
    QPixmap pictures_[kPictures];
};
