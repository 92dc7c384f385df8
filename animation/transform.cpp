/*
 * Applies whole-pattern edits to an 8 x 8 bit matrix and takes them back. Shifts and rolls work on
 * whole row bytes, while rotations and flips send each lit LED through a mapping of coordinates.
 * Most edits are undone by applying an inverse edit; a shift needs the edge it drops, so LostEdge
 * must be called on the pattern before the shift and its byte kept for Undone. The functions share
 * no state and return new patterns.
 */
#include "animation/transform.h"

#include <cstddef>

namespace animation {

namespace {

constexpr int kLast = 7;

// Written out by hand in the order of the enum, so a new transform has to be added here as well.
constexpr Transform kAll[] = {
    Transform::Invert,        Transform::ShiftUp,       Transform::ShiftDown,   Transform::ShiftLeft,
    Transform::ShiftRight,    Transform::RollUp,        Transform::RollDown,    Transform::RollLeft,
    Transform::RollRight,     Transform::RotateLeft,    Transform::RotateRight, Transform::RotateHalf,
    Transform::FlipLeftRight, Transform::FlipTopBottom,
};

// Each LED at (row, column) of `rows` moves to where `to` says.
template <typename Place> MatrixRows Moved(const MatrixRows& rows, Place to)
{
    MatrixRows moved{};
    for (int row = 0; row <= kLast; ++row)
        for (int column = 0; column <= kLast; ++column)
            if (Lit(rows, row, column)) {
                const auto [r, c] = to(row, column);
                Light(moved, r, c);
            }
    return moved;
}

// Rows move by `by` (up is negative); with `wrap` those that leave come in
// at the other edge.
MatrixRows RowsMoved(const MatrixRows& rows, int by, bool wrap)
{
    MatrixRows moved{};
    for (int row = 0; row <= kLast; ++row) {
        int to = row + by;
        // A row that leaves at the top has a negative target, and % would keep it negative; adding
        // 8 first avoids that. Row 0 moved by -1 becomes (-1 + 8) % 8 = 7.
        if (wrap)
            to = (to + kLast + 1) % (kLast + 1);
        if (to >= 0 && to <= kLast)
            moved[static_cast<std::size_t>(to)] = rows[static_cast<std::size_t>(row)];
    }
    return moved;
}

// Columns move by `by` (left is negative): bit 0 is the leftmost column.
MatrixRows ColumnsMoved(const MatrixRows& rows, int by, bool wrap)
{
    MatrixRows moved{};
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const unsigned value = rows[row];
        // Only the sign of `by` counts here: the step is one column, whatever its size. As bit 0
        // is the leftmost column, moving left is a shift to the right. With wrap, 0x81 moved left
        // gives 0x40 | 0x80 = 0xC0, moved right 0x03.
        unsigned shifted = by < 0 ? value >> 1 : value << 1;
        if (wrap)
            shifted |= by < 0 ? (value & 1u) << kLast : value >> kLast;
        // The mask drops bit 8, which a move to the right leaves set when column 7 was lit.
        moved[row] = static_cast<std::uint8_t>(shifted & 0xFFu);
    }
    return moved;
}

} // namespace

std::span<const Transform> AllTransforms() { return kAll; }

MatrixRows Transformed(const MatrixRows& rows, Transform transform)
{
    struct Place {
        int Row, Column;
    };
    switch (transform) {
    case Transform::Invert: {
        MatrixRows inverted{};
        for (std::size_t row = 0; row < rows.size(); ++row)
            inverted[row] = static_cast<std::uint8_t>(~rows[row]);
        return inverted;
    }
    case Transform::ShiftUp:
        return RowsMoved(rows, -1, false);
    case Transform::ShiftDown:
        return RowsMoved(rows, 1, false);
    case Transform::ShiftLeft:
        return ColumnsMoved(rows, -1, false);
    case Transform::ShiftRight:
        return ColumnsMoved(rows, 1, false);
    case Transform::RollUp:
        return RowsMoved(rows, -1, true);
    case Transform::RollDown:
        return RowsMoved(rows, 1, true);
    case Transform::RollLeft:
        return ColumnsMoved(rows, -1, true);
    case Transform::RollRight:
        return ColumnsMoved(rows, 1, true);
    case Transform::RotateRight:
        // Clockwise: the top row becomes the rightmost column.
        return Moved(rows, [](int r, int c) { return Place{c, kLast - r}; });
    // The counterpart of RotateRight: that one takes (0, 2) to (2, 7), and this one takes (2, 7)
    // back to (0, 2).
    case Transform::RotateLeft:
        return Moved(rows, [](int r, int c) { return Place{kLast - c, r}; });
    case Transform::RotateHalf:
        return Moved(rows, [](int r, int c) { return Place{kLast - r, kLast - c}; });
    case Transform::FlipLeftRight:
        return Moved(rows, [](int r, int c) { return Place{r, kLast - c}; });
    case Transform::FlipTopBottom:
        return Moved(rows, [](int r, int c) { return Place{kLast - r, c}; });
    }
    // Reached only by a value that is none of the enumerators; the pattern then comes back
    // unchanged.
    return rows;
}

bool Invertible(Transform transform)
{
    switch (transform) {
    case Transform::ShiftUp:
    case Transform::ShiftDown:
    case Transform::ShiftLeft:
    case Transform::ShiftRight:
        return false;
    // Counts as invertible whatever is not listed above, so a new transform that loses LEDs needs
    // a case of its own.
    default:
        return true;
    }
}

Transform Inverse(Transform transform)
{
    switch (transform) {
    case Transform::RollUp:
        return Transform::RollDown;
    case Transform::RollDown:
        return Transform::RollUp;
    case Transform::RollLeft:
        return Transform::RollRight;
    case Transform::RollRight:
        return Transform::RollLeft;
    case Transform::RotateLeft:
        return Transform::RotateRight;
    case Transform::RotateRight:
        return Transform::RotateLeft;
    default:
        // Invert, the half turn and the flips undo themselves; a shift has
        // no inverse and is answered with itself.
        return transform;
    }
}

// Must see the pattern as it was before the transform, since afterwards the edge is gone.
std::uint8_t LostEdge(const MatrixRows& rows, Transform transform)
{
    // A column as a byte: bit r is row r's LED in it.
    const auto column = [&](int c) {
        std::uint8_t bits = 0;
        for (int row = 0; row <= kLast; ++row)
            if (Lit(rows, row, c))
                bits |= static_cast<std::uint8_t>(1u << row);
        return bits;
    };
    switch (transform) {
    case Transform::ShiftUp:
        return rows[0];
    case Transform::ShiftDown:
        return rows[kLast];
    case Transform::ShiftLeft:
        return column(0);
    case Transform::ShiftRight:
        return column(kLast);
    default:
        return 0;
    }
}

MatrixRows Undone(const MatrixRows& transformed, Transform transform, std::uint8_t lost)
{
    // Past this point only the four shifts are left, so Inverse is not asked for a transform that
    // has none.
    if (Invertible(transform))
        return Transformed(transformed, Inverse(transform));
    // A shift back, and the edge it lost put back where it was.
    switch (transform) {
    case Transform::ShiftUp: {
        // Shifting back brings in an unlit row 0, which is the very row that fell off; the other
        // seven are already in place.
        MatrixRows rows = Transformed(transformed, Transform::ShiftDown);
        rows[0] = lost;
        return rows;
    }
    case Transform::ShiftDown: {
        MatrixRows rows = Transformed(transformed, Transform::ShiftUp);
        rows[kLast] = lost;
        return rows;
    }
    case Transform::ShiftLeft:
    case Transform::ShiftRight: {
        const bool left = transform == Transform::ShiftLeft;
        // The edge column comes back unlit, so lighting the set bits of `lost` is enough and
        // nothing has to be cleared. After ShiftLeft, a `lost` of 0x05 lights rows 0 and 2 of
        // column 0.
        MatrixRows rows = Transformed(transformed, left ? Transform::ShiftRight : Transform::ShiftLeft);
        for (int row = 0; row <= kLast; ++row)
            if ((lost >> row) & 1u)
                Light(rows, row, left ? 0 : kLast);
        return rows;
    }
    default:
        return transformed;
    }
}

} // namespace animation
