// The font's table and the frames of a scrolling message.

#include "animation/font.h"
#include "animation/scrolling_text.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

using namespace animation;

TEST_CASE("every printable character has a glyph of 8 even rows, each of its own")
{
    std::map<std::string, char> seen;
    for (char c = 0x20; c <= 0x7E; ++c) {
        CAPTURE(c);
        const char* drawing = GlyphDrawing(c);
        REQUIRE(drawing != nullptr);
        std::istringstream rows(drawing);
        std::vector<std::string> split;
        for (std::string row; rows >> row;)
            split.push_back(row);
        REQUIRE(split.size() == 8);
        for (const std::string& row : split) {
            CHECK(row.size() == split[0].size());
            CHECK(row.find_first_not_of("#.") == std::string::npos);
        }
        const auto columns = GlyphColumns(c);
        REQUIRE(columns);
        CHECK(columns->size() == split[0].size());
        const bool lit = std::any_of(columns->begin(), columns->end(), [](std::uint8_t column) { return column != 0; });
        CHECK(lit == (c != ' '));
        // Two characters drawn alike would be a slip in the table.
        const auto [where, fresh] = seen.emplace(drawing, c);
        CHECK_MESSAGE(fresh, "drawn like '", where->second, "'");
    }
    for (char c : {'\0', '\t', '\n', '\x7F', '\x80', '\xC3'}) {
        CAPTURE(static_cast<int>(c));
        CHECK(!GlyphColumns(c));
    }
}

TEST_CASE("a short message scrolls in from the right, one column per frame, and out at the left")
{
    // H is 5 columns (7F 08 08 08 7F), then one blank, then i (7D): 7 columns.
    CHECK(TextColumns("Hi") == std::vector<std::uint8_t>{0x7F, 0x08, 0x08, 0x08, 0x7F, 0x00, 0x7D});
    const auto scrolled = ScrollingText("Hi");
    REQUIRE(std::holds_alternative<std::vector<MatrixRows>>(scrolled));
    const auto& frames = std::get<std::vector<MatrixRows>>(scrolled);
    REQUIRE(frames.size() == 7 + 7);
    // The first frame: H's left column alone, at the right edge (bit 7).
    CHECK(frames.front() == MatrixRows{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00});
    CHECK(frames[1] == MatrixRows{0x40, 0x40, 0x40, 0xC0, 0x40, 0x40, 0x40, 0x00});
    // Frame 6: the whole of "Hi" in columns 1 to 7.
    CHECK(frames[6] == MatrixRows{0xA2, 0x22, 0xA2, 0xBE, 0xA2, 0xA2, 0xA2, 0x00});
    // The last: i's one column at the left edge (bit 0).
    CHECK(frames.back() == MatrixRows{0x01, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00});
    // Each frame is the one before moved one column left, a new column coming in at the right.
    for (std::size_t i = 1; i < frames.size(); ++i)
        for (int row = 0; row < 8; ++row)
            CHECK((frames[i][row] & 0x7F) == (frames[i - 1][row] >> 1));

    // Descenders reach the bottom row.
    const auto g = std::get<std::vector<MatrixRows>>(ScrollingText("g"));
    CHECK((g.back()[7] | g[g.size() - 2][7]) != 0);
}

TEST_CASE("a message outside printable ASCII is refused with the character's place")
{
    const struct {
        std::string Text;
        std::string Message;
    } cases[] = {
        {"", "the message is empty"},
        {"caf\xC3\xA9", "character 4 (0xC3) is not printable ASCII"},
        {"a\tb", "character 2 (0x09) is not printable ASCII"},
        {"line\n", "character 5 (0x0A) is not printable ASCII"},
        {"\x7F", "character 1 (0x7F) is not printable ASCII"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Message);
        const auto result = ScrollingText(c.Text);
        REQUIRE(std::holds_alternative<std::string>(result));
        CHECK(std::get<std::string>(result) == c.Message);
    }
}
