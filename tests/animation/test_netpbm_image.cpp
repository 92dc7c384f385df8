// Pictures for the image command: each accepted shape and format, and each
// refusal naming what it found.

#include "animation/netpbm_image.h"

#include <doctest/doctest.h>

#include <string>

using namespace animation;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the characters one for one. A string literal passed here ends at its first zero byte, so
// raw pixels that may hold zeros are appended with the operator below rather than written in the
// literal.
Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }
// Takes the head by value, so a temporary can be moved in and extended in place. A chain runs from
// left to right, so a header plus several pictures comes out in the order written.
Bytes operator+(Bytes head, const Bytes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// An F (bit 0 the leftmost LED) and an arrow, and the same as netpbm rows.
const MatrixRows kF{0x0F, 0x01, 0x07, 0x01, 0x00, 0x00, 0x00, 0x00};
// Its rows differ from the F's, so swapped frames fail a comparison.
const MatrixRows kArrow{0x10, 0x20, 0x7F, 0x20, 0x10, 0x00, 0x00, 0x00};

// A pattern's row as raw PBM packs it: the leftmost pixel in the high bit.
std::uint8_t Packed(std::uint8_t row)
{
    // The two bit orders mirror each other: 0x0F, columns 0 to 3 lit, becomes 0x80 | 0x40 | 0x20 |
    // 0x10 = 0xF0.
    std::uint8_t packed = 0;
    for (int column = 0; column < 8; ++column)
        if ((row >> column) & 1)
            packed |= static_cast<std::uint8_t>(0x80 >> column);
    return packed;
}

// Writes `between` after every digit and a line break after every row. With an empty `between` the
// row 0x0F is "11110000", digits with nothing to part them, which plain PBM allows.
std::string PlainBits(const MatrixRows& pattern, const char* between)
{
    std::string text;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column)
            text += std::string(((pattern[row] >> column) & 1) ? "1" : "0") + between;
        text += "\n";
    }
    return text;
}

// Eight pixels fill a byte exactly, so there is one byte per row and no padding, and the results
// for several patterns can be joined into a tall strip.
Bytes RawBits(const MatrixRows& pattern)
{
    Bytes bytes;
    for (std::uint8_t row : pattern)
        bytes.push_back(Packed(row));
    return bytes;
}

// Grey levels: `on` where the pattern lights, `off` elsewhere.
std::string PlainGrey(const MatrixRows& pattern, int on, int off)
{
    // The blank after each number, the last one included, keeps numbers apart. There are no line
    // breaks, since the size in the header alone says where a row ends.
    std::string text;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            text += std::to_string(((pattern[row] >> column) & 1) ? on : off) + " ";
    return text;
}

// Unwraps the pictures for the cases that must succeed. FAIL ends the test case and shows the
// refusal, so the std::get below is reached only when there are frames. Without a threshold the
// choice of level is left to ImageFrames.
std::vector<MatrixRows> Frames(const Bytes& bytes, std::optional<unsigned> threshold = std::nullopt)
{
    const auto result = ImageFrames(bytes, threshold);
    if (const auto* refusal = std::get_if<std::string>(&result))
        FAIL("refused: ", *refusal);
    return std::get<std::vector<MatrixRows>>(result);
}

} // namespace

TEST_CASE("each format gives its picture")
{
    // A maximum above 255 makes each raw sample two bytes, the high one first: 0x80 0x00 is 32768
    // and 0x7F 0xFF is 32767. These are neighbours on either side of 32767.5, so reading the bytes
    // in the wrong order or rounding the half differently changes the picture.
    Bytes wide = Of("P5 8 8 65535\n");
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            const bool lit = (kF[row] >> column) & 1;
            wide.push_back(lit ? 0x80 : 0x7F); // 32768 lights, 32767 (half) does not
            wide.push_back(lit ? 0x00 : 0xFF);
        }
    // 127 is the highest level under half of 255. The 64 pixels must stay the last bytes here,
    // because the comment cases below cut them off with raw.end() - 64 and put another header in
    // front.
    Bytes raw = Of("P5\n8 8\n255\n");
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            raw.push_back(((kF[row] >> column) & 1) ? 200 : 127);
    // Every file draws the same F, so one expected value serves them all and a case differs only
    // in its format, its blanks or its comments. In the first P2 case half of 15 is 7.5, so 8
    // lights and 7 does not.
    const struct {
        const char* Name;
        Bytes File;
    } cases[] = {
        {"P1 with blanks", Of("P1\n# an F\n8 8\n" + PlainBits(kF, " "))},
        {"P1 packed", Of("P1 8 8 " + PlainBits(kF, ""))},
        {"P1 comments between", Of("P1#c\n8#c\n8\n#c\n" + PlainBits(kF, "\t"))},
        {"P4", Of("P4\n8 8\n") + RawBits(kF)},
        {"P4 comment", Of("P4 # made by hand\n8 8\n") + RawBits(kF)},
        {"P2 at half and above", Of("P2\n8 8\n15\n" + PlainGrey(kF, 8, 7))},
        {"P2 white", Of("P2 8 8 255 " + PlainGrey(kF, 255, 0))},
        {"P5", raw},
        {"P5 16 bits", wide},
        // A comment may stand wherever white space may in the header, and
        // before the one character that ends a raw header.
        {"P5 comment ends the header", Of("P5\n8 8\n255#c\n") + Bytes(raw.end() - 64, raw.end())},
        {"P5 comment at each place", Of("P5#a\n8#b\n8#c\n255#d\r") + Bytes(raw.end() - 64, raw.end())},
        {"P5 comment before the maximum", Of("P5 8 8\n#c\n255\n") + Bytes(raw.end() - 64, raw.end())},
        {"P4 comment ends the header", Of("P4 8 8# by hand\n") + RawBits(kF)},
        {"P4 empty comment ends the header", Of("P4 8 8#\n") + RawBits(kF)},
        {"P2 comment after the maximum", Of("P2 8 8 15#c\n" + PlainGrey(kF, 8, 7))},
        {"P1 comment after the height", Of("P1 8 8#c\n" + PlainBits(kF, " "))},
    };
    // Comparing with a list of one frame also catches a picture cut into too many frames or none.
    for (const auto& c : cases) {
        CAPTURE(c.Name);
        CHECK(Frames(c.File) == std::vector<MatrixRows>{kF});
    }
}

// The side that is longer than 8 gives the number of frames: 8x16 is two and 24x8 is three.
TEST_CASE("a strip 8 wide or 8 high is frames in order, and the threshold is the option's")
{
    // Top to bottom: the F, then the arrow.
    CHECK(Frames(Of("P1 8 16\n" + PlainBits(kF, " ") + PlainBits(kArrow, " "))) == std::vector<MatrixRows>{kF, kArrow});
    // In a strip 8 wide each byte is a whole row, so the frames simply follow each other. The
    // arrow at both ends shows that a repeated picture is kept.
    CHECK(Frames(Of("P4 8 24\n") + RawBits(kArrow) + RawBits(kF) + RawBits(kArrow)) ==
          std::vector<MatrixRows>{kArrow, kF, kArrow});
    // Left to right: each raw row holds a row of both frames.
    Bytes across = Of("P4 16 8\n");
    // At 16 wide a raw row is two bytes, the left frame's first. Row 0 is 0xF0 from the F and then
    // 0x08 from the arrow, so cutting the bytes in blocks of eight would mix the frames.
    for (int row = 0; row < 8; ++row) {
        across.push_back(Packed(kF[row]));
        across.push_back(Packed(kArrow[row]));
    }
    CHECK(Frames(across) == std::vector<MatrixRows>{kF, kArrow});
    // The pixels run along the whole width before going down, so each pass writes one row of all
    // three pictures.
    std::string plainAcross = "P2 24 8 9\n";
    for (int row = 0; row < 8; ++row)
        for (const MatrixRows& p : {kArrow, kArrow, kF})
            for (int column = 0; column < 8; ++column)
                plainAcross += ((p[row] >> column) & 1) ? "9 " : "0 ";
    CHECK(Frames(Of(plainAcross)) == std::vector<MatrixRows>{kArrow, kArrow, kF});

    // Levels 3 (dark) and 6 (lit) of 9: the threshold decides.
    const Bytes levels = Of("P2 8 8 9 " + PlainGrey(kF, 6, 3));
    // With no threshold half of the maximum decides: 4.5 lies between 3 and 6.
    CHECK(Frames(levels) == std::vector<MatrixRows>{kF});
    CHECK(Frames(levels, 5) == std::vector<MatrixRows>{kF});
    // Both 3 and 6 are above 2, so every LED lights.
    CHECK(Frames(levels, 2) == std::vector<MatrixRows>{MatrixRows{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}});
    // A level must be above the threshold to light. 6 is not above 6, so the frame is dark, yet it
    // is still a frame.
    CHECK(Frames(levels, 6) == std::vector<MatrixRows>{MatrixRows{}});

    // A PBM is black and white: a threshold would be left unused.
    for (const Bytes& bilevel : {Of("P1 8 8\n" + PlainBits(kF, " ")), Of("P4 8 8\n") + RawBits(kF)}) {
        // Both files are valid without the threshold, so its presence alone causes the refusal.
        const auto result = ImageFrames(bilevel, 5);
        REQUIRE(std::holds_alternative<std::string>(result));
        CHECK(std::get<std::string>(result) == "a PBM has no grey levels for a threshold");
    }
}

// The whole message is compared, so any change to its wording must be made here too.
TEST_CASE("anything else is refused with what was found")
{
    // A short file is counted in whole pixels: 5 bytes of P4 are 40, the three bytes "#c" and line
    // break are 24, and 127 bytes of two-byte samples are 63, the odd byte dropped. An unknown
    // beginning is quoted up to the first blank and at most four characters, so "GIF89a" shows as
    // "GIF8".
    const struct {
        const char* Name;
        Bytes File;
        // Pixels are numbered from 1 in these messages: in "0 15 16" with maximum 15, the 16 is
        // pixel 3.
        std::string Refusal;
    } cases[] = {
        {"empty", {}, "not a PBM or PGM file (it is empty)"},
        {"colour", Of("P6 8 8 255\n") + Bytes(192, 0), "not a PBM or PGM file (it begins \"P6\")"},
        {"GIF", Of("GIF89a"), "not a PBM or PGM file (it begins \"GIF8\")"},
        {"binary", Bytes{0x89, 'P', 'N', 'G'}, "not a PBM or PGM file (it begins with an unprintable byte)"},
        {"P7", Of("P7\nWIDTH 8\n"), "not a PBM or PGM file (it begins \"P7\")"},
        {"P10", Of("P10 8 8"), "not a PBM or PGM file (it begins \"P10\")"},
        {"too wide", Of("P1 10 8\n" + std::string(80, '0')),
         "10x8 pixels; a picture is 8x8, 8 wide and 8*k high, or 8*k wide and 8 high"},
        {"not a whole frame", Of("P4 8 12\n") + Bytes(12, 0),
         "8x12 pixels; a picture is 8x8, 8 wide and 8*k high, or 8*k wide and 8 high"},
        {"square", Of("P4 16 16\n") + Bytes(32, 0),
         "16x16 pixels; a picture is 8x8, 8 wide and 8*k high, or 8*k wide and 8 high"},
        {"nothing", Of("P4 0 8\n"), "0x8 pixels; a picture is 8x8, 8 wide and 8*k high, or 8*k wide and 8 high"},
        {"no size", Of("P1\n# only a comment\n"), "its width and height are missing or larger than 80000"},
        {"huge", Of("P4 8 99999999999\n"), "its width and height are missing or larger than 80000"},
        {"P4 short", Of("P4 8 8\n") + Bytes(5, 0xFF), "truncated: 40 of 64 pixels"},
        {"P4 no pixels", Of("P4 8 8"), "truncated: no pixels after the header"},
        {"P5 a comment, then no line break", Of("P5 8 8 255#c"), "truncated: no pixels after the header"},
        {"P4 a # after the header's blank is pixels", Of("P4 8 8 #c\n"), "truncated: 24 of 64 pixels"},
        {"P5 short", Of("P5 8 8 255\n") + Bytes(63, 0), "truncated: 63 of 64 pixels"},
        {"P5 16 bits short", Of("P5 8 8 1000\n") + Bytes(127, 0), "truncated: 63 of 64 pixels"},
        {"P1 short", Of("P1 8 8\n" + std::string(63, '1')), "truncated: 63 of 64 pixels"},
        {"P2 short", Of("P2 8 8 1\n1 0\n"), "truncated: 2 of 64 pixels"},
        {"P1 not a bit", Of("P1 8 8\n0 2 " + std::string(62, '0')), "pixel 2 is not 0 or 1"},
        {"P2 above its maximum", Of("P2 8 8 15\n0 15 16" + std::string(61, ' ')),
         "pixel 3 is not a grey level from 0 to 15"},
        {"P2 not a number", Of("P2 8 8 15\n0 x"), "pixel 2 is not a grey level from 0 to 15"},
        {"P5 above its maximum", Of("P5 8 8 100\n") + Bytes{0, 101} + Bytes(62, 0),
         "pixel 2 is not a grey level from 0 to 100"},
        {"P2 no maximum", Of("P2 8 8\n"), "its maximum grey level is missing or not from 1 to 65535"},
        {"P5 maximum 0", Of("P5 8 8 0\n") + Bytes(64, 0), "its maximum grey level is missing or not from 1 to 65535"},
        {"P5 maximum too high", Of("P5 8 8 65536\n") + Bytes(128, 0),
         "its maximum grey level is missing or not from 1 to 65535"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Name);
        // No threshold is passed, so each refusal comes from the file itself.
        const auto result = ImageFrames(c.File);
        REQUIRE(std::holds_alternative<std::string>(result));
        CHECK(std::get<std::string>(result) == c.Refusal);
    }
}
