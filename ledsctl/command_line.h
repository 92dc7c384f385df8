#pragma once

#include "ledsctl/show_request.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ledsctl {

enum class Verb { List, Set, Read, Help, Version, Play, Text, Image, Identify, Convert };

// What one run of ledsctl is asked to do, checked: a value here is never
// outside what the command accepts.
struct Invocation {
    Verb Command = Verb::Help;
    std::array<std::uint8_t, 8> Rows{}; // set, clear and fill: top row first, bit 0 the leftmost LED
    bool All = false;                   // list --all
    std::optional<std::string> Device;  // --device: a path to a node list prints, as given
    std::optional<std::chrono::milliseconds> Timeout;
    std::optional<std::chrono::seconds> Wait;
    ShowRequest Show; // play, text, image, identify; --rotate and --flip
};

struct UsageError {
    std::string Message; // one line naming what was wrong
};

// An option as typed: "--speed=20" is "--speed" with the value "20",
// "--speed" alone has none (it may take the next argument).
struct OptionWord {
    std::string_view Key;
    std::optional<std::string_view> Value;
};
OptionWord SplitOptionWord(std::string_view argument);

// Reads the arguments after the program's name. Options may stand anywhere
// after the command, as "--opt VALUE" or "--opt=VALUE"; "--" ends them.
std::variant<Invocation, UsageError> ParseCommandLine(const std::vector<std::string_view>& arguments);

// The longest waits the options take: an hour.
inline constexpr std::chrono::milliseconds kMaxTimeout{3'600'000};
inline constexpr std::chrono::seconds kMaxWait{3'600};

// What --help prints: the usage lines, then what each command and option does.
std::string UsageText();

} // namespace ledsctl
