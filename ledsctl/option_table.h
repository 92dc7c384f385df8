#pragma once

#include "ledsctl/command_line.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ledsctl {

// The commands and the options each takes: the one place that decides
// which options a command uses. The parser refuses an option a command
// does not take, and --help's usage lines are made from these tables.

enum class Option {
    All,
    Device,
    Timeout,
    Wait,
    Rotate,
    Flip,
    Interval,
    Loop,
    Speed,
    Threshold,
    Frames,
    ClearOnExit,
    Format,
    Fit,
    Dither,
    To,
    Scale,
};

enum class OptionValue {
    None,          // --frames
    Required,      // --device PATH, or --device=PATH
    OptionalCount, // --loop [N]: only a number right after it is its count
};

struct OptionSpec {
    std::string_view Name; // "--device"
    Option Which;
    OptionValue Value;
    std::string_view Shown;                 // its value in the usage lines: "PATH"
    std::vector<std::string_view> Commands; // the commands, as typed, that take it
};

struct CommandSpec {
    std::string_view Name; // as typed: set, clear and fill are one Verb
    Verb Command;
    std::string_view Arguments;  // after the name in its usage line: "ROWS", "[FILE|-]"
    std::optional<Option> Needs; // an option it cannot do without (identify's --device)
};

// Options that leave another unused: given together, refused with the message.
struct OptionConflict {
    Option Given;
    Option With;
    std::string_view Message;
};

const std::vector<CommandSpec>& Commands();
const std::vector<OptionSpec>& Options();
const std::vector<OptionConflict>& OptionConflicts();

// The entry of a command or an option as typed, or none.
const CommandSpec* FindCommand(std::string_view name);
const OptionSpec* FindOption(std::string_view name);

// Whether `command` (as typed) takes `option`.
bool Takes(const OptionSpec& option, std::string_view command);

// "--speed is for text only", "--loop is for play, text and image".
std::string OnlyFor(const OptionSpec& option);

// The name of an option as typed.
std::string_view OptionName(Option option);

// The usage lines of --help: one per command, every option it takes,
// wrapped to 80 columns.
std::string UsageLines();

} // namespace ledsctl
