/*
 * Turns the words after the program's name into an Invocation, or into a UsageError naming the
 * first fault met. ParseCommandLine first looks for help or version, then walks the words once,
 * splitting options from positional arguments. The option table says which command an option
 * belongs to and how it takes a value; ApplyOption then checks the value and stores it. Conflicts
 * and positional arguments wait until the walk is over, since options may stand before or after
 * what they affect. The commands that show frames, and convert, leave their own rules to
 * ApplyShowOption and FinishShowCommand.
 */
#include "ledsctl/command_line.h"

#include "animation/play_format.h"
#include "animation/whole_number.h"
#include "ledsctl/option_table.h"
#include "ledsctl/play_command_line.h"

#include <set>

namespace ledsctl {

// Adjacent literals join into one string, and the leading line feed sets it off from the usage
// lines UsageText puts in front. Defaults, limits and exit codes are plain text here, so a change
// to one in the code has to be repeated by hand.
const char* const kHelpText = "\n"
                              "Drives 8x8 USB HID LED matrices.\n"
                              "\n"
                              "  list          one line per matrix: node, VID:PID, usage page:usage, input and\n"
                              "                output report lengths, and whether you can open it now (ok,\n"
                              "                permission denied, busy, gone, another device answers there); a\n"
                              "                collection that numbers its reports adds its output report IDs\n"
                              "                (05, or 01,02; none: -);\n"
                              "                --all lists every HID collection\n"
                              "  set ROWS      lights the rows, top row first, bit 0 the leftmost LED: eight\n"
                              "                values of one or two hex digits (01 02 04 08 10 20 40 80) or one\n"
                              "                of sixteen (0102040810204080); sent to every matrix\n"
                              "  clear, fill   set with all rows 00 or FF\n"
                              "  read          prints the rows of the next report the first matrix that sends\n"
                              "                reports sends\n"
                              "  play          shows frames from FILE, or as they arrive on standard input\n"
                              "                (-, or no FILE), on every matrix: one frame per line, eight\n"
                              "                row values or sixteen digits as for set, optionally followed\n"
                              "                by @MS, how long it stays; blank lines and # comments skipped\n"
                              "  text          scrolls MESSAGE (printable ASCII) from right to left\n"
                              "  image         shows a picture (PNG, GIF, JPEG, BMP, PBM, PGM) or another\n"
                              "                editor's file: 8x8 is one frame, a strip 8 wide or 8 high\n"
                              "                several, a GIF's frames for their own times; grey above LEVEL\n"
                              "                (default half) lights\n"
                              "  convert       writes IN's frames to OUT as --to or OUT's extension says\n"
                              "  identify      blinks the matrix for two seconds, then shows what it showed\n"
                              "\n"
                              "  --device PATH   only the matrix at PATH: a node list prints, or a path to it\n"
                              "  --timeout MS    how long read waits for a report, in all (default 1000)\n"
                              "  --wait SECONDS  wait that long for the matrix to be plugged in first; a play\n"
                              "                  then goes on while no matrix is there\n"
                              "  --rotate 0|90|180|270\n"
                              "                  turns the pattern clockwise as seen on the matrix\n"
                              "  --flip horizontal|vertical\n"
                              "                  mirrors it, after --rotate; read undoes both\n"
                              "  --interval MS   how long a frame without @MS stays (default 100)\n"
                              "  --loop [N]      shows the frames N times, or until stopped (not with -)\n"
                              "  --speed COLUMNS columns per second text scrolls by (default 10)\n"
                              "  --threshold LEVEL  the grey level above which a pixel lights\n"
                              "  --format F      what FILE is where its content does not tell (man ledsctl)\n"
                              "  --fit           scales a picture of another size to fit 8x8\n"
                              "  --dither ordered|diffusion  grey by a Bayer pattern or by Floyd-Steinberg\n"
                              "  --to F, --scale N  convert's format, and pixels per LED in PNG and GIF\n"
                              "  --frames        prints the frames in the play format instead of showing them\n"
                              "                  (so not with --device, --wait, --loop or --clear-on-exit)\n"
                              "  --clear-on-exit darkens the matrices when the play ends or is stopped\n"
                              "  each option at most once, anywhere after the command; an option the command\n"
                              "  does not use is refused\n"
                              "\n"
                              "Exit status:\n"
                              "  0  done\n"
                              "  1  no matrix there: none found, or every one gone before it was served (for\n"
                              "     read: also no report within the timeout)\n"
                              "  2  usage error, or --device names a matrix that cannot do what is asked\n"
                              "  3  a matrix is there but could not be opened (permission denied, busy,\n"
                              "     another device answers at its node, or another fault of the open)\n"
                              "  4  a write or read failed, a matrix cannot take the rows, a matrix went while\n"
                              "     others were served, or standard output could not be written\n";

namespace {

// Both forms of rows, eight values or one word of sixteen digits, go to the same parser. A wrong
// number of values gets a message naming both forms; other faults pass on the parser's own message
// after "set: ".
std::variant<std::array<std::uint8_t, 8>, UsageError> ParseRows(const std::vector<std::string_view>& values)
{
    auto rows = animation::ParseRowWords(values);
    if (auto* fault = std::get_if<animation::RowsFault>(&rows))
        return UsageError{fault->WrongCount
                              ? "set takes 8 row values (or one of 16 hex digits), not " + std::to_string(fault->Count)
                              : "set: " + fault->Message};
    return std::get<animation::MatrixRows>(rows);
}

// Takes the value of an option the command takes, checked.
std::optional<UsageError> ApplyOption(Option option, std::optional<std::string_view> value, Invocation& invocation)
{
    // The cases for --device, --timeout and --wait dereference value without a check. They rely on
    // the option table marking these options as OptionValue::Required, because ParseCommandLine
    // then refuses a missing value before calling here.
    switch (option) {
    case Option::All:
        invocation.All = true;
        return std::nullopt;
    case Option::Device:
        // "--device=" arrives as a value that is present but empty, so the check for a missing
        // value does not catch it.
        if (value->empty())
            return UsageError{"--device needs a path"};
        if (value->ends_with('/'))
            return UsageError{"--device \"" + std::string(*value) + "\" ends in /: a device node is no folder"};
        invocation.Device = std::string(*value);
        return std::nullopt;
    case Option::Timeout: {
        // 0 is refused, so a Timeout that is set is at least 1 ms. One left unset makes Read fall
        // back to device::kInputReportWait.
        const auto ms = animation::WholeNumber(*value, 1, kMaxTimeout.count());
        if (!ms)
            return UsageError{"--timeout \"" + std::string(*value) +
                              "\" is not a whole number of milliseconds from 1 to " +
                              std::to_string(kMaxTimeout.count())};
        invocation.Timeout = std::chrono::milliseconds(*ms);
        return std::nullopt;
    }
    case Option::Wait: {
        // 0 is accepted here, unlike for --timeout: the deadline has then passed by the time
        // WaitFor compares it, so WaitFor looks at the list once and does not wait.
        const auto seconds = animation::WholeNumber(*value, 0, kMaxWait.count());
        if (!seconds)
            return UsageError{"--wait \"" + std::string(*value) + "\" is not a whole number of seconds from 0 to " +
                              std::to_string(kMaxWait.count())};
        invocation.Wait = std::chrono::seconds(*seconds);
        return std::nullopt;
    }
    // Every option without a case above ends up here, including one newly added to the enum.
    default:
        return ApplyShowOption(option, value, invocation.Show);
    }
}

} // namespace

// Splits at the first equals sign, so later ones stay in the value: "--device=/tmp/a=b" gives
// "--device" and "/tmp/a=b". "--speed=" has an empty value, which is not the same as none. Both
// parts are views into the argument and live no longer than its text.
OptionWord SplitOptionWord(std::string_view argument)
{
    const auto equals = argument.find('=');
    if (equals == std::string_view::npos)
        return {argument, std::nullopt};
    return {argument.substr(0, equals), argument.substr(equals + 1)};
}

std::string UsageText() { return UsageLines() + kHelpText; }

std::variant<Invocation, UsageError> ParseCommandLine(const std::vector<std::string_view>& arguments)
{
    Invocation invocation;
    // A first word that is not an option must be a command, whatever follows it.
    if (!arguments.empty() && !arguments[0].starts_with("-") && !FindCommand(arguments[0]))
        return UsageError{"unknown command \"" + std::string(arguments[0]) + "\""};
    // Help and version are looked for before any option is checked, so "set --bogus --help" still
    // gives help, and the first of the two wins. A word meant as an option's value counts too.
    // "text -- -h" keeps -h as the message, because the scan stops at "--".
    for (std::string_view argument : arguments) {
        if (argument == "--help" || argument == "-h")
            return invocation; // Verb::Help
        if (argument == "--")
            break;
        if (argument == "--version") {
            invocation.Command = Verb::Version;
            return invocation;
        }
    }
    if (arguments.empty())
        return UsageError{"no command given"};

    // The check at the top let words starting with "-" through for the sake of --help and
    // --version. One that is still first here, as in "--device X set", is refused as an unknown
    // command.
    const CommandSpec* command = FindCommand(arguments[0]);
    if (!command)
        return UsageError{"unknown command \"" + std::string(arguments[0]) + "\""};
    invocation.Command = command->Command;
    const std::string_view name = command->Name;

    std::vector<std::string_view> positional;
    std::set<Option> given;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        // A single dash does not make an option: "-" stays positional, as play's name for standard
        // input, and so does "-x", which "clear -x" then refuses as an argument.
        if (optionsEnded || argument.size() < 2 || argument.substr(0, 2) != "--") {
            positional.push_back(argument);
            continue;
        }
        // Only the first "--" is dropped; a second one is positional, since optionsEnded is tested
        // first.
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        auto [key, value] = SplitOptionWord(argument);
        const OptionSpec* option = FindOption(key);
        if (!option)
            return UsageError{"unknown option " + std::string(key)};
        if (!Takes(*option, name))
            return UsageError{OnlyFor(*option)};
        // Repeats are found by the option and not by its spelling, so "--loop --loop=3" is
        // refused. The same set serves the conflict check after the loop.
        if (!given.insert(option->Which).second)
            return UsageError{std::string(key) + " given twice"};
        switch (option->Value) {
        case OptionValue::None:
            // A value can only have come from an equals sign here. In "list --all 1" the 1 stays a
            // separate word and is refused later as an argument.
            if (value)
                return UsageError{std::string(key) + " takes no value"};
            break;
        case OptionValue::Required:
            if (!value) {
                if (i + 1 >= arguments.size())
                    return UsageError{std::string(key) + " needs a value"};
                // The next word is taken whatever it looks like, so "--device --all" makes "--all"
                // the path. Advancing i keeps the word from being read again as an option or
                // argument.
                value = arguments[++i];
            }
            break;
        case OptionValue::OptionalCount:
            // The next word is taken only if it is a whole number in range: "play --loop 3
            // heart.txt" loops three times, while "play --loop heart.txt" leaves the name as FILE.
            // A file named 3 has to stand before --loop or after "--". A value joined by an equals
            // sign skips this test and goes to ApplyOption as typed.
            if (!value && i + 1 < arguments.size() && animation::WholeNumber(arguments[i + 1], 0, 999'999'999))
                value = arguments[++i];
            break;
        }
        if (auto error = ApplyOption(option->Which, value, invocation))
            return *error;
    }
    // Checked once all options are known, so their order on the line does not matter. With several
    // conflicts, the first in the table is the one reported.
    for (const OptionConflict& conflict : OptionConflicts())
        if (given.contains(conflict.Given) && given.contains(conflict.With))
            return UsageError{std::string(conflict.Message)};

    if (ShowsFrames(invocation.Command) || invocation.Command == Verb::Convert) {
        if (auto error = FinishShowCommand(name, positional, invocation))
            return *error;
    } else if (name == "set") {
        auto rows = ParseRows(positional);
        if (auto* error = std::get_if<UsageError>(&rows))
            return *error;
        invocation.Rows = std::get<std::array<std::uint8_t, 8>>(rows);
    } else if (!positional.empty()) {
        // Reached by commands that take no positional arguments; of several, the first is named.
        return UsageError{std::string(name) + " takes no argument \"" + std::string(positional[0]) + "\""};
    } else if (name == "fill") {
        // clear needs no branch of its own, because Rows starts out as all zeros.
        invocation.Rows.fill(0xFF);
    }
    return invocation;
}

} // namespace ledsctl
