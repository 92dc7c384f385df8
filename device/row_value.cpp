/*
 * Turns row text into its byte and back, a text the parser refuses becoming 0.
 */
#include "device/row_value.h"

namespace device {

std::uint8_t RowValueOf(std::string_view text) { return ParseRowValue(text).value_or(0); }

std::string RowText(std::uint8_t value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[value >> 4], kDigits[value & 0xF]};
}

} // namespace device
