#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace device {

// A row value is a byte whose bit c is the LED in column c.

// The value of one ASCII hexadecimal digit, either case; -1 for any other
// character, whatever the locale.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One or two hexadecimal digits, any case, give their value; every other
// text (empty, blanks, signs, "x", other letters) counts as 0.
std::uint8_t RowValueOf(std::string_view text);

// The same digits where anything else is refused rather than taken as 0
// (a command line, a frame file): ASCII digits only, no look-alikes. Inline:
// a play file of 100,000 frames asks for it 800,000 times.
constexpr std::optional<std::uint8_t> ParseRowValue(std::string_view text)
{
    if (text.empty() || text.size() > 2)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + digit;
    }
    return static_cast<std::uint8_t>(value);
}

// Two upper-case hexadecimal digits: 0 -> "00", 31 -> "1F".
std::string RowText(std::uint8_t value);

} // namespace device
