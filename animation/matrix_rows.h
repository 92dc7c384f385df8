#pragma once

#include <array>
#include <cstdint>

namespace animation {

// What one matrix shows: rows top first, bit c of a row the LED in column c
// (bit 0 the leftmost), 1 lit.
using MatrixRows = std::array<std::uint8_t, 8>;

inline bool Lit(const MatrixRows& pattern, int row, int column) { return (pattern[row] >> column) & 1; }
inline void Light(MatrixRows& pattern, int row, int column) { pattern[row] |= static_cast<std::uint8_t>(1u << column); }

} // namespace animation
