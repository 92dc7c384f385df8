#pragma once

#include <optional>
#include <string_view>

namespace animation {

// A whole number from `low` to `high` written with ASCII digits only: no
// sign, no blank, no look-alike digit, at most nine of them.
inline std::optional<long> WholeNumber(std::string_view text, long low, long high)
{
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace animation
