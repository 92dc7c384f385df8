#pragma once

#include "animation/picture_codec.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace animation {

// Windows bitmaps, read here on both platforms: uncompressed 1, 4, 8, 24
// and 32 bits per pixel, and 16 and 32 with bit fields; bottom-up or
// top-down. Hands the sink the canvas and one layer; returns the refusal
// (compressed, truncated, too large), or nothing.
std::optional<std::string> DecodeBmp(std::span<const std::uint8_t> bytes, PictureSink& sink);

} // namespace animation
