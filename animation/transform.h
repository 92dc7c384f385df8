#pragma once

#include "animation/matrix_rows.h"

#include <cstdint>
#include <span>

namespace animation {

// What an editor does to a whole pattern. Directions are as the matrix is
// seen: left is column 0's side, up row 0's. A shift lets the LEDs at the
// edge fall off and brings in unlit ones; a roll brings them in at the
// other edge. Rotations turn by a quarter turn (left: anticlockwise) or a
// half turn; flips mirror left to right or top to bottom.
enum class Transform {
    Invert,
    ShiftUp,
    ShiftDown,
    ShiftLeft,
    ShiftRight,
    RollUp,
    RollDown,
    RollLeft,
    RollRight,
    RotateLeft,
    RotateRight,
    RotateHalf,
    FlipLeftRight,
    FlipTopBottom,
};

// Every transform, in the order above: for menus and tables.
std::span<const Transform> AllTransforms();

MatrixRows Transformed(const MatrixRows& rows, Transform transform);

// The transform that undoes `transform`, where there is one: every one but
// the shifts, which lose what falls off.
bool Invertible(Transform transform);
Transform Inverse(Transform transform);

// What `transform` loses of `rows`: the row or the column that a shift lets
// fall off, as one byte (a column's LEDs top first as bits 0 to 7); 0 for
// the transforms that lose nothing.
std::uint8_t LostEdge(const MatrixRows& rows, Transform transform);

// Undoes `transform` on what it made, given what it lost:
// Undone(Transformed(p, t), t, LostEdge(p, t)) == p for every t.
MatrixRows Undone(const MatrixRows& transformed, Transform transform, std::uint8_t lost);

} // namespace animation
