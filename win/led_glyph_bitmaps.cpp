/*
 * Renders each glyph picture once, at construction, into a bitmap of the size the DPI asks for,
 * and blends those bitmaps onto a device context when asked. The constructor takes each target
 * pixel from Sample, which weighs four neighbours that Source has premultiplied, so the bitmaps
 * hold what Draw's alpha blend expects. Nothing is rescaled while painting.
 */
#include "win/led_glyph_bitmaps.h"

#include "win/dpi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace win {

namespace {

struct Premultiplied {
    double B = 0, G = 0, R = 0, A = 0;
};

Premultiplied Source(glyph::Picture picture, int x, int y)
{
    // Repeats the edge pixels outwards. At double size the first target pixel samples at 0.5 * 0.5
    // - 0.5 = -0.25, whose left neighbour is -1.
    x = std::clamp(x, 0, glyph::kPictureSize - 1);
    y = std::clamp(y, 0, glyph::kPictureSize - 1);
    const std::uint32_t argb = glyph::Pixel(picture, x, y);
    const double a = double(argb >> 24) / 255.0;
    return {double(argb & 0xFF) * a, double((argb >> 8) & 0xFF) * a, double((argb >> 16) & 0xFF) * a, a * 255.0};
}

// Bilinear, on premultiplied values, so that the transparent ground lends
// no colour to the edge.
std::uint32_t Sample(glyph::Picture picture, double x, double y)
{
    // floor and not a plain cast: -0.25 must give x0 = -1 and fx = 0.75, so that the weights stay
    // within 0 to 1 and add up to 1.
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    Premultiplied sum;
    const auto add = [&](int sx, int sy, double weight) {
        const Premultiplied p = Source(picture, sx, sy);
        sum.B += p.B * weight;
        sum.G += p.G * weight;
        sum.R += p.R * weight;
        sum.A += p.A * weight;
    };
    add(x0, y0, (1 - fx) * (1 - fy));
    add(x0 + 1, y0, fx * (1 - fy));
    add(x0, y0 + 1, (1 - fx) * fy);
    add(x0 + 1, y0 + 1, fx * fy);
    const auto byte = [](double v) { return std::uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
    return byte(sum.A) << 24 | byte(sum.R) << 16 | byte(sum.G) << 8 | byte(sum.B);
}

} // namespace

LedGlyphBitmaps::LedGlyphBitmaps(int dpi) : size_(dpi::Scale(glyph::kPictureSize, dpi))
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size_;
    info.bmiHeader.biHeight = -size_; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const double step = double(glyph::kPictureSize) / size_;
    for (int picture = 0; picture < glyph::kPictures; ++picture) {
        void* bits = nullptr;
        bitmaps_[picture] = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // A picture whose bitmap could not be made stays null, and Draw then paints nothing for
        // it.
        if (!bitmaps_[picture])
            continue;
        auto* pixels = static_cast<std::uint32_t*>(bits);
        for (int y = 0; y < size_; ++y)
            for (int x = 0; x < size_; ++x)
                // At 96 dpi the step is 1 and every sample is a source pixel.
                pixels[y * size_ + x] = Sample(glyph::Picture(picture), (x + 0.5) * step - 0.5, (y + 0.5) * step - 0.5);
    }
}

LedGlyphBitmaps::~LedGlyphBitmaps()
{
    for (HBITMAP bitmap : bitmaps_)
        if (bitmap)
            ::DeleteObject(bitmap);
}

void LedGlyphBitmaps::Draw(HDC target, glyph::Picture picture, int left, int top) const
{
    HBITMAP bitmap = bitmaps_[picture];
    if (!bitmap)
        return;
    HDC source = ::CreateCompatibleDC(target);
    // The DC's first bitmap is kept to be put back before DeleteDC: the destructor could not
    // delete a bitmap still selected into a DC.
    HGDIOBJ old = ::SelectObject(source, bitmap);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // gdi32's own, which msimg32's AlphaBlend only forwards to: one DLL less.
    ::GdiAlphaBlend(target, left, top, size_, size_, source, 0, 0, size_, size_, blend);
    ::SelectObject(source, old);
    ::DeleteDC(source);
}

} // namespace win
