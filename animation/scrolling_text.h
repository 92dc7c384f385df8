#pragma once

#include "animation/frame.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace animation {

// A message as one strip of columns: the glyphs of the font, one blank
// column between two. Bit r of a column is the LED in row r.
std::vector<std::uint8_t> TextColumns(std::string_view text);

// The frames of `text` scrolling from right to left, one column per frame:
// the first shows the text's first column at the right edge, the last its
// last column at the left edge. A character outside printable ASCII is
// refused, with its position (from 1) and code.
std::variant<std::vector<MatrixRows>, std::string> ScrollingText(std::string_view text);

} // namespace animation
