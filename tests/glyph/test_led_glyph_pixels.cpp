// The glyph's pixels as every front-end reads them: four pictures of one
// round LED on a ground that shows the button face through.

#include "glyph/led_glyph_pixels.h"

#include <doctest/doctest.h>

#include <cstdint>
#include <initializer_list>

namespace {

constexpr std::uint32_t Alpha(std::uint32_t argb) { return argb >> 24; }

constexpr glyph::Picture kPictures[] = {glyph::kOff, glyph::kDisabled, glyph::kLit, glyph::kLitDown};

} // namespace

TEST_CASE("every glyph pixel is either ground or opaque, and the ground is the same in all four pictures")
{
    for (glyph::Picture picture : kPictures) {
        CAPTURE(int(picture));
        for (int y = 0; y < glyph::kPictureSize; ++y)
            for (int x = 0; x < glyph::kPictureSize; ++x) {
                CAPTURE(x);
                CAPTURE(y);
                const std::uint32_t pixel = glyph::Pixel(picture, x, y);
                CHECK((Alpha(pixel) == 0 || Alpha(pixel) == 0xFF));
                // A picture whose outline differed would show the face
                // through other pixels as the LED is lit or pressed.
                CHECK((Alpha(pixel) == 0) == (Alpha(glyph::Pixel(glyph::kOff, x, y)) == 0));
            }
    }
    // The corners are ground: the LED is round.
    for (glyph::Picture picture : kPictures)
        for (int corner : {0, glyph::kPictureSize - 1})
            CHECK(glyph::Pixel(picture, corner, corner) == 0);
}

TEST_CASE("a lit LED looks otherwise than an unlit or a disabled one")
{
    const auto differs = [](glyph::Picture a, glyph::Picture b) {
        for (int y = 0; y < glyph::kPictureSize; ++y)
            for (int x = 0; x < glyph::kPictureSize; ++x)
                if (glyph::Pixel(a, x, y) != glyph::Pixel(b, x, y))
                    return true;
        return false;
    };
    CHECK(differs(glyph::kOff, glyph::kLit));
    CHECK(differs(glyph::kOff, glyph::kDisabled));
    CHECK(differs(glyph::kDisabled, glyph::kLit));
}
