// Reading and writing a row field's text.

#include "device/row_value.h"

#include <doctest/doctest.h>

#include <cstdio>

TEST_CASE("a field's text gives its row value")
{
    // Only one or two hex digits make a value. Any other text gives 0 as a whole: "1G" is 0, not
    // 1. The result alone therefore cannot tell bad text from a real zero.
    const struct {
        const char* Name;
        const char* Text;
        int Value;
    } cases[] = {
        {"two digits", "1F", 0x1F},
        {"lower case", "a5", 0xA5},
        {"mixed case", "fF", 0xFF},
        {"single digit", "F", 0x0F},
        {"empty", "", 0},
        {"letter beyond F", "G", 0},
        {"digit then letter beyond F", "1G", 0},
        {"leading blank", " 1", 0},
        {"trailing blank", "1 ", 0},
        {"minus sign", "-1", 0},
        {"plus sign", "+1", 0},
        {"dollar", "$1", 0},
        {"x prefix", "x1", 0},
        {"non-ASCII", "\xc3\xa9", 0},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Name);
        CHECK(int(device::RowValueOf(c.Text)) == c.Value);
    }
}

TEST_CASE("a row value is written as two upper-case digits and reads back")
{
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the
    // loop.
    for (int v = 0; v <= 255; ++v) {
        // Two digits and the terminating zero.
        char expected[3];
        std::snprintf(expected, sizeof expected, "%02X", v);
        const std::string text = device::RowText(static_cast<std::uint8_t>(v));
        CHECK(text == expected);
        CHECK(int(device::RowValueOf(text)) == v);
    }
}
