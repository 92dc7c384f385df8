/*
 * Converts between a row byte and its hexadecimal text; the lenient reader is the strict one with
 * 0 in place of a refusal.
 */
#include "device/row_value.h"

namespace device {

std::optional<std::uint8_t> ParseRowValue(std::string_view text)
{
    if (text.empty() || text.size() > 2)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        // "1F" gives 1, then 1 * 16 + 15 = 31; two digits reach at most 255.
        value = value * 16 + digit;
    }
    return static_cast<std::uint8_t>(value);
}

std::uint8_t RowValueOf(std::string_view text) { return ParseRowValue(text).value_or(0); }

std::string RowText(std::uint8_t value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[value >> 4], kDigits[value & 0xF]};
}

} // namespace device
