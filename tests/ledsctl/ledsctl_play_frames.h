#pragma once

// What the play tests of ledsctl and ledsctl.exe share: frames as rows, the
// play format's lines, and how a play's frames are checked against what a
// matrix received.

#include <doctest/doctest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using Rows = std::array<std::uint8_t, 8>;

// The rows of one line that --frames prints ("80 80 80 80 80 80 80 00 @20"):
// its first eight words, two hex digits each.
inline Rows RowsOfFrameLine(const std::string& line)
{
    Rows rows;
    for (std::size_t r = 0; r < 8; ++r)
        rows[r] = static_cast<std::uint8_t>(std::stoul(line.substr(3 * r, 2), nullptr, 16));
    return rows;
}

// Frames in failure messages as the play format writes them.
template <> struct doctest::StringMaker<std::vector<Rows>> {
    static doctest::String convert(const std::vector<Rows>& frames)
    {
        std::string text = "{";
        for (const Rows& rows : frames) {
            char line[40];
            std::snprintf(line, sizeof line, " %02X%02X%02X%02X%02X%02X%02X%02X", rows[0], rows[1], rows[2], rows[3],
                          rows[4], rows[5], rows[6], rows[7]);
            text += line;
        }
        return (text + " }").c_str();
    }
};

inline const Rows kF{0x0F, 0x01, 0x07, 0x01, 0x00, 0x00, 0x00, 0x00};
inline const Rows kDiagonal{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
inline const Rows kFull{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline const Rows kDark{};

// What a device received, cut into the rows of its reports.
inline std::vector<Rows> Frames(const std::vector<std::uint8_t>& bytes, std::size_t length)
{
    std::vector<Rows> frames;
    for (std::size_t at = 0; at + length <= bytes.size(); at += length) {
        Rows rows;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at) + 1, 8, rows.begin());
        frames.push_back(rows);
    }
    return frames;
}

// One line of the play format.
inline std::string Line(const Rows& rows, const char* hold = " @20")
{
    char text[64];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X %02X %02X%s\n", rows[0], rows[1], rows[2], rows[3],
                  rows[4], rows[5], rows[6], rows[7], hold);
    return text;
}

// A distinct frame for each number, for streams whose order is checked.
inline Rows Numbered(int n) { return {static_cast<std::uint8_t>(n), 0x81, 0x42, 0x24, 0x18, 0x24, 0x42, 0x81}; }

// Play files as editors on Windows write them, which ledsctl and ledsctl.exe
// take alike: a byte-order mark first, CR LF breaks, and a line of the most
// characters a line may have, its CR not counted.
struct PlayFileCase {
    const char* Name;
    std::string Text;
    std::vector<Rows> Expected;
};

inline std::vector<PlayFileCase> WindowsTextCases()
{
    std::string longest = Line(kDiagonal);
    longest.pop_back();
    longest.resize(1024, ' ');
    std::string broken = Line(kF);
    broken.insert(broken.size() - 1, "\r");
    return {
        {"a byte-order mark", "\xEF\xBB\xBF" + Line(kF) + Line(kFull), {kF, kFull}},
        {"CR LF", "# a comment\r\n" + broken + "\r\n", {kF}},
        {"the longest line, CR LF", "\xEF\xBB\xBF" + longest + "\r\n" + Line(kFull), {kDiagonal, kFull}},
        {"the longest line, LF", longest + "\n" + Line(kF), {kDiagonal, kF}},
    };
}

// What a play of `expected` showed: those frames in order, less the ones it
// said it skipped (their time was over before they could be written).
inline void CheckPlayed(const std::vector<Rows>& got, const std::vector<Rows>& expected, const std::string& err)
{
    int skipped = 0;
    if (!err.empty())
        CHECK(std::sscanf(err.c_str(), "ledsctl: %d frames skipped, as their time was over", &skipped) == 1);
    CHECK(got.size() + static_cast<std::size_t>(skipped) == expected.size());
    std::size_t at = 0;
    for (const Rows& frame : got) {
        while (at < expected.size() && expected[at] != frame)
            ++at;
        CHECK_MESSAGE(at < expected.size(), "a frame out of order or not in the play");
        ++at;
    }
}
