#pragma once

// Bytes as the tests' line protocols and device records write them: two
// lower-case hex digits a byte, nothing between. One form for wine-hid-host
// and the tests it serves, umockdev's device records, and uhid-emulator
// and the virtual machine's cases.

#include "device/row_value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline std::string HexText(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * bytes.size());
    for (std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

// The bytes of `text`, or nothing if it is not pairs of hex digits (either case).
inline std::optional<std::vector<std::uint8_t>> BytesFromHex(std::string_view text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = device::HexDigitValue(text[i]);
        const int low = device::HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return bytes;
}
