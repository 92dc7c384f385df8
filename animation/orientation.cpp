/*
 * Turns patterns to suit how the matrix is mounted, and back again. Orient and Unorient combine
 * the same two steps, quarter turns and a mirror, in opposite orders; two parsers supply the
 * values for them from text.
 */
#include "animation/orientation.h"

#include "animation/transform.h"

namespace animation {

namespace {

MatrixRows Mirrored(const MatrixRows& pattern, Flip flip)
{
    switch (flip) {
    case Flip::Horizontal:
        return Transformed(pattern, Transform::FlipLeftRight);
    case Flip::Vertical:
        return Transformed(pattern, Transform::FlipTopBottom);
    case Flip::None:
        break;
    }
    return pattern;
}

// Quarter turns clockwise: the top row becomes the rightmost column.
MatrixRows Turned(MatrixRows pattern, int quarterTurns)
{
    for (int i = 0; i < quarterTurns; ++i)
        pattern = Transformed(pattern, Transform::RotateRight);
    return pattern;
}

} // namespace

std::optional<int> QuarterTurnsOf(std::string_view degrees)
{
    if (degrees == "0")
        return 0;
    if (degrees == "90")
        return 1;
    if (degrees == "180")
        return 2;
    if (degrees == "270")
        return 3;
    return std::nullopt;
}

std::optional<Flip> FlipOf(std::string_view name)
{
    if (name == "horizontal")
        return Flip::Horizontal;
    if (name == "vertical")
        return Flip::Vertical;
    // The match is exact, so "Horizontal" gives nothing either.
    return std::nullopt;
}

MatrixRows Orient(const MatrixRows& pattern, const Orientation& orientation)
{
    // The order matters: turned once and then flipped left to right, the top left LED ends at the
    // top left; flipped first, at the bottom right.
    return Mirrored(Turned(pattern, orientation.QuarterTurns), orientation.Mirror);
}

MatrixRows Unorient(const MatrixRows& pattern, const Orientation& orientation)
{
    // A mirror undoes itself; three quarter turns undo one.
    return Turned(Mirrored(pattern, orientation.Mirror), (4 - orientation.QuarterTurns) % 4);
}

} // namespace animation
