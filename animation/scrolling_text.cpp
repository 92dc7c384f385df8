/*
 * Turns a message into frames for an 8 x 8 matrix: the text is checked, laid out as one strip of
 * columns, and a window of eight columns then slides along the strip. The check has to come first,
 * because the layout step passes over a character without a glyph in silence.
 */
#include "animation/scrolling_text.h"

#include "animation/font.h"

#include <cstdio>

namespace animation {

std::vector<std::uint8_t> TextColumns(std::string_view text)
{
    std::vector<std::uint8_t> strip;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0)
            strip.push_back(0);
        if (const auto glyph = GlyphColumns(text[i]))
            strip.insert(strip.end(), glyph->begin(), glyph->end());
    }
    return strip;
}

std::variant<std::vector<MatrixRows>, std::string> ScrollingText(std::string_view text)
{
    if (text.empty())
        return std::string("the message is empty");
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!GlyphColumns(text[i])) {
            char message[96];
            std::snprintf(message, sizeof message, "character %zu (0x%02X) is not printable ASCII", i + 1,
                          static_cast<unsigned>(static_cast<unsigned char>(text[i])));
            return std::string(message);
        }
    }
    const std::vector<std::uint8_t> strip = TextColumns(text);
    constexpr int kWidth = 8;
    // The window starts with just its last column on the strip and ends with just its first. A
    // strip of 5 columns gives 12 frames: frame 0 has strip column 0 at matrix column 7, frame 11
    // has strip column 4 at matrix column 0.
    const int count = static_cast<int>(strip.size()) + kWidth - 1;
    std::vector<MatrixRows> frames(static_cast<std::size_t>(count));
    for (int frame = 0; frame < count; ++frame) {
        for (int column = 0; column < kWidth; ++column) {
            // The strip's column under this matrix column, in this frame.
            const int at = frame + column - (kWidth - 1);
            if (at < 0 || at >= static_cast<int>(strip.size()))
                continue;
            for (int row = 0; row < 8; ++row)
                if ((strip[static_cast<std::size_t>(at)] >> row) & 1)
                    Light(frames[static_cast<std::size_t>(frame)], row, column);
        }
    }
    return frames;
}

} // namespace animation
