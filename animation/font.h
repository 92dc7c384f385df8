#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace animation {

// The font of the text command: printable ASCII (0x20 to 0x7E), 8 pixels
// high, of variable width. Capitals and digits stand on rows 0 to 6; the
// bottom row holds the underscore and the tails of g, j, p, q and y.

// The glyph's columns, leftmost first; bit r of a column is the LED in
// row r. Nothing for a character outside printable ASCII.
std::optional<std::vector<std::uint8_t>> GlyphColumns(char character);

// How the glyph is drawn in the table: eight rows of '#' (lit) and '.',
// top first, separated by blanks; for the tests to check the table with.
const char* GlyphDrawing(char character);

} // namespace animation
