#pragma once

#include "animation/frame.h"

#include <optional>
#include <string_view>

namespace animation {

// How a matrix is mounted, so that what is given is seen upright:
// --rotate turns the picture clockwise as seen on the matrix, by quarter
// turns; --flip then mirrors it.
enum class Flip { None, Horizontal, Vertical };

struct Orientation {
    int QuarterTurns = 0; // 0 to 3, clockwise
    Flip Mirror = Flip::None;

    bool Upright() const { return QuarterTurns == 0 && Mirror == Flip::None; }
};

// "0", "90", "180" or "270" as quarter turns; anything else is nothing.
std::optional<int> QuarterTurnsOf(std::string_view degrees);
// "horizontal" or "vertical".
std::optional<Flip> FlipOf(std::string_view name);

// What the matrix is sent for `pattern`: the rotation first, then the flip.
MatrixRows Orient(const MatrixRows& pattern, const Orientation& orientation);
// The inverse, for what a matrix reads: Unorient(Orient(p, o), o) == p.
MatrixRows Unorient(const MatrixRows& pattern, const Orientation& orientation);

} // namespace animation
