#pragma once

#include "animation/frame.h"
#include "animation/limits.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace animation {

// Pictures for the matrix in netpbm's formats: PBM (P1 plain, P4 raw) and
// PGM (P2 plain, P5 raw). 8x8 pixels make one frame; 8 wide and 8*k high
// make k frames top to bottom, 8*k wide and 8 high k frames left to right.
// In a PBM a 1 (black, the ink) lights; in a PGM a grey level above the
// threshold (default half the maximum) lights.

// The frames of the picture in `bytes`, or why it is refused, naming what
// was found ("10x8 pixels: ...", "truncated: 40 of 64 pixels", "not a PBM
// or PGM file").
std::variant<std::vector<MatrixRows>, std::string> ImageFrames(std::span<const std::uint8_t> bytes,
                                                               std::optional<unsigned> threshold = std::nullopt);

} // namespace animation
