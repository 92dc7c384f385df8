#pragma once

#include "animation/picture_codec.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace animation {

// Windows bitmaps, read here on both platforms: uncompressed 1, 4, 8, 24
// and 32 bits per pixel, and 16 and 32 with bit fields; bottom-up or
// top-down. Hands the sink the canvas and one layer; returns the refusal
// (compressed, truncated, too large), or nothing.
std::optional<std::string> DecodeBmp(std::span<const std::uint8_t> bytes, PictureSink& sink);

// The bitmap file of a packed device-independent bitmap (the info header,
// its bit fields and colour table, then the pixels, as the Windows
// clipboard's CF_DIB and CF_DIBV5 hold it): the 14-byte file header in
// front, whose offset of the pixels this works out from the info header.
// Nothing when the bytes are too short to hold a header.
std::optional<std::vector<std::uint8_t>> BmpFromDib(std::span<const std::uint8_t> dib);

} // namespace animation
