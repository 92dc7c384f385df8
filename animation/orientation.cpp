#include "animation/orientation.h"

namespace animation {

namespace {

constexpr int kLast = 7;

// A quarter turn clockwise: the top row becomes the rightmost column, so the
// LED at (row, column) moves to (column, 7 - row).
MatrixRows QuarterTurn(const MatrixRows& pattern)
{
    MatrixRows turned{};
    for (int row = 0; row <= kLast; ++row)
        for (int column = 0; column <= kLast; ++column)
            if (Lit(pattern, row, column))
                Light(turned, column, kLast - row);
    return turned;
}

MatrixRows Mirrored(const MatrixRows& pattern, Flip flip)
{
    MatrixRows mirrored{};
    for (int row = 0; row <= kLast; ++row)
        for (int column = 0; column <= kLast; ++column)
            if (Lit(pattern, row, column))
                Light(mirrored, flip == Flip::Vertical ? kLast - row : row,
                      flip == Flip::Horizontal ? kLast - column : column);
    return mirrored;
}

MatrixRows Turned(MatrixRows pattern, int quarterTurns)
{
    for (int i = 0; i < quarterTurns; ++i)
        pattern = QuarterTurn(pattern);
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
    return std::nullopt;
}

MatrixRows Orient(const MatrixRows& pattern, const Orientation& orientation)
{
    return Mirrored(Turned(pattern, orientation.QuarterTurns), orientation.Mirror);
}

MatrixRows Unorient(const MatrixRows& pattern, const Orientation& orientation)
{
    // A mirror undoes itself; three quarter turns undo one.
    return Turned(Mirrored(pattern, orientation.Mirror), (4 - orientation.QuarterTurns) % 4);
}

} // namespace animation
