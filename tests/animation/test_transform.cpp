// The transforms of a pattern on one pattern without any symmetry: what each
// makes, what undoes it, and that four quarter turns give the pattern back.

#include "animation/transform.h"

#include <doctest/doctest.h>

#include <set>

using namespace animation;

namespace {

// An F in the top left corner: its spine in column 0 (bit 0), bars to the
// right, and one LED in the bottom right corner so that every edge matters.
constexpr MatrixRows kF{0x0F, 0x01, 0x07, 0x01, 0x00, 0x00, 0x00, 0x80};

} // namespace

TEST_CASE("each transform of an F, and how it is undone")
{
    const struct {
        const char* Name;
        Transform Applied;
        MatrixRows Made;
    } cases[] = {
        {"invert", Transform::Invert, {0xF0, 0xFE, 0xF8, 0xFE, 0xFF, 0xFF, 0xFF, 0x7F}},
        // Shifts let the edge fall off and bring in unlit LEDs.
        {"shift up", Transform::ShiftUp, {0x01, 0x07, 0x01, 0x00, 0x00, 0x00, 0x80, 0x00}},
        {"shift down", Transform::ShiftDown, {0x00, 0x0F, 0x01, 0x07, 0x01, 0x00, 0x00, 0x00}},
        {"shift left", Transform::ShiftLeft, {0x07, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x40}},
        {"shift right", Transform::ShiftRight, {0x1E, 0x02, 0x0E, 0x02, 0x00, 0x00, 0x00, 0x00}},
        // Rolls bring them in at the other edge.
        {"roll up", Transform::RollUp, {0x01, 0x07, 0x01, 0x00, 0x00, 0x00, 0x80, 0x0F}},
        {"roll down", Transform::RollDown, {0x80, 0x0F, 0x01, 0x07, 0x01, 0x00, 0x00, 0x00}},
        {"roll left", Transform::RollLeft, {0x87, 0x80, 0x83, 0x80, 0x00, 0x00, 0x00, 0x40}},
        {"roll right", Transform::RollRight, {0x1E, 0x02, 0x0E, 0x02, 0x00, 0x00, 0x00, 0x01}},
        // Clockwise: the top row becomes the rightmost column, the corner
        // LED at (7, 7) goes to (7, 0).
        {"rotate right", Transform::RotateRight, {0xF0, 0xA0, 0xA0, 0x80, 0x00, 0x00, 0x00, 0x01}},
        {"rotate left", Transform::RotateLeft, {0x80, 0x00, 0x00, 0x00, 0x01, 0x05, 0x05, 0x0F}},
        {"rotate half", Transform::RotateHalf, {0x01, 0x00, 0x00, 0x00, 0x80, 0xE0, 0x80, 0xF0}},
        {"flip left-right", Transform::FlipLeftRight, {0xF0, 0x80, 0xE0, 0x80, 0x00, 0x00, 0x00, 0x01}},
        {"flip top-bottom", Transform::FlipTopBottom, {0x80, 0x00, 0x00, 0x00, 0x01, 0x07, 0x01, 0x0F}},
    };
    std::set<Transform> covered;
    for (const auto& c : cases) {
        CAPTURE(c.Name);
        covered.insert(c.Applied);
        const MatrixRows made = Transformed(kF, c.Applied);
        CHECK(made == c.Made);
        // What undoes it: its inverse where it has one, and for a shift the
        // edge it lost put back.
        CHECK(Undone(made, c.Applied, LostEdge(kF, c.Applied)) == kF);
        if (Invertible(c.Applied))
            CHECK(Transformed(made, Inverse(c.Applied)) == kF);
        else
            CHECK(Transformed(made, Inverse(c.Applied)) != kF);
    }
    CHECK(covered.size() == AllTransforms().size());
}

TEST_CASE("turns and flips compose as they should")
{
    MatrixRows turned = kF;
    for (int i = 0; i < 4; ++i)
        turned = Transformed(turned, Transform::RotateRight);
    CHECK(turned == kF);
    CHECK(Transformed(Transformed(kF, Transform::RotateRight), Transform::RotateRight) ==
          Transformed(kF, Transform::RotateHalf));
    CHECK(Transformed(Transformed(kF, Transform::FlipLeftRight), Transform::FlipTopBottom) ==
          Transformed(kF, Transform::RotateHalf));
    // Eight rolls in one direction go all the way round.
    for (Transform roll : {Transform::RollUp, Transform::RollDown, Transform::RollLeft, Transform::RollRight}) {
        MatrixRows rolled = kF;
        for (int i = 0; i < 8; ++i)
            rolled = Transformed(rolled, roll);
        CHECK(rolled == kF);
    }
    // Eight shifts leave nothing.
    MatrixRows shifted = kF;
    for (int i = 0; i < 8; ++i)
        shifted = Transformed(shifted, Transform::ShiftLeft);
    CHECK(shifted == MatrixRows{});
}
