#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

namespace ledsctl {

// What one matrix shows: rows top first, bit c of a row the LED in column c
// (bit 0 the leftmost), 1 lit.
using MatrixRows = std::array<std::uint8_t, 8>;

inline bool Lit(const MatrixRows& pattern, int row, int column) { return (pattern[row] >> column) & 1; }
inline void Light(MatrixRows& pattern, int row, int column) { pattern[row] |= static_cast<std::uint8_t>(1u << column); }

// One frame of a play: the pattern, and how long it stays when the frame
// says so itself (else the play's interval).
struct Frame {
    MatrixRows Rows{};
    std::optional<std::chrono::milliseconds> Hold;

    bool operator==(const Frame&) const = default;
};

// The longest a frame may stay: an hour, as the longest wait of the options.
inline constexpr std::chrono::milliseconds kMaxHold{3'600'000};

} // namespace ledsctl
