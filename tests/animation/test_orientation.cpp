// --rotate and --flip on one pattern without any symmetry, every combination.

#include "animation/orientation.h"

#include <doctest/doctest.h>

using namespace animation;

// Without symmetry in the F, a wrong turn or a missed flip cannot pass for the right one.
TEST_CASE("every rotation and flip of an F, and read undoes each")
{
    // An F in the top left corner: its spine in column 0, bars to the right.
    const MatrixRows f{0x0F, 0x01, 0x07, 0x01, 0x00, 0x00, 0x00, 0x00};
    // The turn comes first, then the flip: 90 gives a top row of 0xF0, which the horizontal flip
    // makes 0x0F. Flipping first would give the picture listed for 90 with the vertical flip.
    const struct {
        const char* Degrees;
        Flip Mirror;
        MatrixRows Sent;
    } cases[] = {
        {"0", Flip::None, f},
        // A quarter turn clockwise: the spine becomes the top row's right
        // half, the top bar the rightmost column.
        {"90", Flip::None, {0xF0, 0xA0, 0xA0, 0x80, 0x00, 0x00, 0x00, 0x00}},
        {"180", Flip::None, {0x00, 0x00, 0x00, 0x00, 0x80, 0xE0, 0x80, 0xF0}},
        {"270", Flip::None, {0x00, 0x00, 0x00, 0x00, 0x01, 0x05, 0x05, 0x0F}},
        {"0", Flip::Horizontal, {0xF0, 0x80, 0xE0, 0x80, 0x00, 0x00, 0x00, 0x00}},
        {"90", Flip::Horizontal, {0x0F, 0x05, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00}},
        {"180", Flip::Horizontal, {0x00, 0x00, 0x00, 0x00, 0x01, 0x07, 0x01, 0x0F}},
        {"270", Flip::Horizontal, {0x00, 0x00, 0x00, 0x00, 0x80, 0xA0, 0xA0, 0xF0}},
        {"0", Flip::Vertical, {0x00, 0x00, 0x00, 0x00, 0x01, 0x07, 0x01, 0x0F}},
        {"90", Flip::Vertical, {0x00, 0x00, 0x00, 0x00, 0x80, 0xA0, 0xA0, 0xF0}},
        {"180", Flip::Vertical, {0xF0, 0x80, 0xE0, 0x80, 0x00, 0x00, 0x00, 0x00}},
        {"270", Flip::Vertical, {0x0F, 0x05, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Degrees);
        CAPTURE(static_cast<int>(c.Mirror));
        const auto turns = QuarterTurnsOf(c.Degrees);
        // The value is dereferenced below, which is undefined for an empty optional.
        REQUIRE(turns);
        const Orientation orientation{*turns, c.Mirror};
        CHECK(Orient(f, orientation) == c.Sent);
        // Undoing has to take off the flip before the turn. The other order would leave the 90
        // degree horizontal case turned by 180.
        CHECK(Unorient(c.Sent, orientation) == f);
    }
}

TEST_CASE("the option values: only the four angles and the two flips")
{
    // Zero turns is a real answer, distinct from the empty result of a bad value.
    CHECK(QuarterTurnsOf("0") == 0);
    CHECK(QuarterTurnsOf("270") == 3);
    // The text must match exactly: 360 is not wrapped to 0, nor -90 read as 270.
    for (const char* bad : {"", "45", "360", "-90", "90.0", " 90", "ninety"}) {
        CAPTURE(bad);
        CHECK(!QuarterTurnsOf(bad));
    }
    CHECK(FlipOf("horizontal") == Flip::Horizontal);
    CHECK(FlipOf("vertical") == Flip::Vertical);
    // Case counts, and "none" is no option value although Flip::None exists.
    for (const char* bad : {"", "h", "Horizontal", "both", "none"}) {
        CAPTURE(bad);
        CHECK(!FlipOf(bad));
    }
    // Upright needs both no turn and no flip; the default has both.
    CHECK(Orientation{}.Upright());
    CHECK(!Orientation{0, Flip::Vertical}.Upright());
}
