#pragma once

#include "windows_common/lean_windows.h"

#include "glyph/led_glyph_pixels.h"

#include <array>

namespace win {

// The LED glyph's four pictures as bitmaps for GdiAlphaBlend (premultiplied
// 32-bit, top-down), at the size a given DPI calls for: 16 pixels at 96
// dpi, smoothly scaled above it.
class LedGlyphBitmaps {
public:
    explicit LedGlyphBitmaps(int dpi);
    ~LedGlyphBitmaps();
    LedGlyphBitmaps(const LedGlyphBitmaps&) = delete;
    LedGlyphBitmaps& operator=(const LedGlyphBitmaps&) = delete;

    int Size() const { return size_; }
    // Draws `picture` with its top-left corner at (left, top).
    void Draw(HDC target, glyph::Picture picture, int left, int top) const;

private:
    int size_;
    std::array<HBITMAP, glyph::kPictures> bitmaps_{};
};

} // namespace win
