#pragma once

#include "windows_common/lean_windows.h"

#include "glyph/led_glyph_pixels.h"

#include <array>

// The LED glyph's four pictures as bitmaps for AlphaBlend (premultiplied
// 32-bit, top-down), at the size a given DPI calls for: 16 pixels at 96
// dpi, smoothly scaled above it.
class TLedGlyphBitmaps {
public:
    explicit TLedGlyphBitmaps(int dpi);
    ~TLedGlyphBitmaps();
    TLedGlyphBitmaps(const TLedGlyphBitmaps&) = delete;
    TLedGlyphBitmaps& operator=(const TLedGlyphBitmaps&) = delete;

    int Size() const { return size_; }
    // Draws `picture` with its top-left corner at (left, top).
    void Draw(HDC target, led_glyph::Picture picture, int left, int top) const;

private:
    int size_;
    std::array<HBITMAP, led_glyph::kPictures> bitmaps_{};
};
