#pragma once

#include "animation/limits.h"
#include "animation/matrix_rows.h"

#include <chrono>
#include <optional>

namespace animation {

// One frame of an animation: the pattern, and how long it stays when the
// frame says so itself (else the play's interval).
struct Frame {
    MatrixRows Rows{};
    std::optional<std::chrono::milliseconds> Hold;

    bool operator==(const Frame&) const = default;
};

// How long a frame without a hold of its own stays, unless a play says
// otherwise.
inline constexpr std::chrono::milliseconds kDefaultHold{100};

} // namespace animation
