/*
 * Holds the commands and options as static tables and answers lookups, refusal texts and usage
 * lines from them. Rows are tied together by the command's name as typed, not by its Verb, because
 * several names share one Verb. UsageLines walks both tables in their order, so the order of the
 * rows is the order the user sees.
 */
#include "ledsctl/option_table.h"

#include <algorithm>

namespace ledsctl {

namespace {

// The wrap test uses >=, so a wrapped line holds at most 79 characters.
constexpr std::size_t kUsageWidth = 80;

} // namespace

const std::vector<CommandSpec>& Commands()
{
    // Built on the first call and kept until the program ends, so pointers from FindCommand stay
    // valid.
    static const std::vector<CommandSpec> commands = {
        {"list", Verb::List, "", std::nullopt},           {"set", Verb::Set, "ROWS", std::nullopt},
        {"clear", Verb::Set, "", std::nullopt},           {"fill", Verb::Set, "", std::nullopt},
        {"read", Verb::Read, "", std::nullopt},           {"play", Verb::Play, "[FILE|-]", std::nullopt},
        {"text", Verb::Text, "MESSAGE", std::nullopt},    {"image", Verb::Image, "FILE", std::nullopt},
        {"identify", Verb::Identify, "", Option::Device}, {"convert", Verb::Convert, "IN|- OUT|-", std::nullopt},
    };
    return commands;
}

// The names in each row's last list must be spelled as in Commands(): Takes compares text, so a
// misspelt one silently takes the option away from that command. Their order is also the order in
// OnlyFor's message.
const std::vector<OptionSpec>& Options()
{
    // In the order the usage lines show them.
    static const std::vector<OptionSpec> options = {
        {"--all", Option::All, OptionValue::None, "", {"list"}},
        {"--device",
         Option::Device,
         OptionValue::Required,
         "PATH",
         {"set", "clear", "fill", "read", "play", "text", "image", "identify"}},
        {"--timeout", Option::Timeout, OptionValue::Required, "MS", {"read"}},
        {"--wait",
         Option::Wait,
         OptionValue::Required,
         "SECONDS",
         {"list", "set", "clear", "fill", "read", "play", "text", "image", "identify"}},
        {"--rotate",
         Option::Rotate,
         OptionValue::Required,
         "0|90|180|270",
         {"set", "clear", "fill", "read", "play", "text", "image"}},
        {"--flip",
         Option::Flip,
         OptionValue::Required,
         "horizontal|vertical",
         {"set", "clear", "fill", "read", "play", "text", "image"}},
        {"--interval", Option::Interval, OptionValue::Required, "MS", {"play", "image"}},
        {"--loop", Option::Loop, OptionValue::OptionalCount, "N", {"play", "text", "image"}},
        {"--speed", Option::Speed, OptionValue::Required, "COLUMNS", {"text"}},
        {"--format", Option::Format, OptionValue::Required, "FORMAT", {"play", "image", "convert"}},
        {"--fit", Option::Fit, OptionValue::None, "", {"play", "image", "convert"}},
        {"--threshold", Option::Threshold, OptionValue::Required, "LEVEL", {"play", "image", "convert"}},
        {"--dither", Option::Dither, OptionValue::Required, "ordered|diffusion", {"play", "image", "convert"}},
        {"--to", Option::To, OptionValue::Required, "FORMAT", {"convert"}},
        {"--scale", Option::Scale, OptionValue::Required, "N", {"convert"}},
        {"--frames", Option::Frames, OptionValue::None, "", {"text", "image"}},
        {"--clear-on-exit", Option::ClearOnExit, OptionValue::None, "", {"play", "text", "image"}},
    };
    return options;
}

// Each pair stands here in one order only, whichever option is typed first.
const std::vector<OptionConflict>& OptionConflicts()
{
    // --frames prints the frames and shows them on no matrix.
    static const std::vector<OptionConflict> conflicts = {
        {Option::ClearOnExit, Option::Frames, "--clear-on-exit shows nothing with --frames"},
        {Option::Dither, Option::Threshold, "--dither and --threshold are two ways to light grey: give one"},
        {Option::Loop, Option::Frames, "--loop repeats nothing with --frames: it prints each frame once"},
        {Option::Device, Option::Frames, "--device reaches no matrix with --frames"},
        {Option::Wait, Option::Frames, "--wait waits for no matrix with --frames"},
    };
    return conflicts;
}

// Matches the whole name, letter case included; null for an unknown one.
const CommandSpec* FindCommand(std::string_view name)
{
    const auto& commands = Commands();
    const auto found =
        std::find_if(commands.begin(), commands.end(), [&](const CommandSpec& c) { return c.Name == name; });
    return found == commands.end() ? nullptr : &*found;
}

// The name must come without its value: "--device=PATH" as one word matches no row.
const OptionSpec* FindOption(std::string_view name)
{
    const auto& options = Options();
    const auto found =
        std::find_if(options.begin(), options.end(), [&](const OptionSpec& o) { return o.Name == name; });
    return found == options.end() ? nullptr : &*found;
}

bool Takes(const OptionSpec& option, std::string_view command)
{
    return std::find(option.Commands.begin(), option.Commands.end(), command) != option.Commands.end();
}

// Every enumerator has a row now; one added without a row would give an empty name.
std::string_view OptionName(Option option)
{
    for (const OptionSpec& spec : Options())
        if (spec.Which == option)
            return spec.Name;
    return {};
}

std::string OnlyFor(const OptionSpec& option)
{
    const std::vector<std::string_view>& commands = option.Commands;
    std::string text = std::string(option.Name) + " is for ";
    if (commands.size() == 1)
        return text + std::string(commands.front()) + " only";
    // With three commands the separators are ", " then " and " then nothing: "play, text and
    // image".
    for (std::size_t i = 0; i < commands.size(); ++i)
        text += std::string(commands[i]) + (i + 2 < commands.size() ? ", " : i + 2 == commands.size() ? " and " : "");
    return text;
}

std::string UsageLines()
{
    std::string lines;
    for (const CommandSpec& command : Commands()) {
        std::string line = std::string(lines.empty() ? "usage: " : "       ") + "ledsctl " + std::string(command.Name);
        // Continuation lines start under the command's first word after its name.
        const std::size_t indent = line.size() + 1;
        // Each entry is placed whole, so a line break never parts an option from its value.
        std::vector<std::string> words;
        if (!command.Arguments.empty())
            words.emplace_back(command.Arguments);
        // A needed option comes first and without brackets, and the loop below skips it so that it
        // isn't shown twice.
        if (command.Needs)
            for (const OptionSpec& option : Options())
                if (option.Which == *command.Needs)
                    words.push_back(std::string(option.Name) + " " + std::string(option.Shown));
        for (const OptionSpec& option : Options()) {
            if (!Takes(option, command.Name) || option.Which == command.Needs)
                continue;
            std::string word = "[" + std::string(option.Name);
            if (option.Value == OptionValue::Required)
                word += " " + std::string(option.Shown);
            else if (option.Value == OptionValue::OptionalCount)
                word += " [" + std::string(option.Shown) + "]";
            words.push_back(word + "]");
        }
        // Width of the current output line alone; line.size() would also count the lines before a
        // break.
        std::size_t column = line.size();
        for (const std::string& word : words) {
            // The 1 is the space before the word. For set, the line is 56 wide after "[--wait
            // SECONDS]"; "[--rotate 0|90|180|270]" has 23 characters, and 56 + 1 + 23 = 80 breaks
            // the line. A word too long for any line still goes out whole.
            if (column + 1 + word.size() >= kUsageWidth) {
                // One space short of the indent, as the word brings its own: after "usage: ledsctl
                // list", 19 wide, 19 spaces and that one put the word at offset 20, under the
                // first.
                line += "\n" + std::string(indent - 1, ' ');
                column = indent - 1;
            }
            line += " " + word;
            column += 1 + word.size();
        }
        lines += line + "\n";
    }
    // These two have no row in Commands(), so their line is added by hand, with the seven spaces
    // that match "usage: ".
    return lines + "       ledsctl --help | --version\n";
}

} // namespace ledsctl
