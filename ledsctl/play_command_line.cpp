#include "ledsctl/play_command_line.h"

#include "animation/whole_number.h"

#include <map>

namespace ledsctl {

namespace {

enum class ShowOption { Rotate, Flip, Interval, Loop, Speed, Threshold, Frames, ClearOnExit };

const std::map<std::string_view, ShowOption> kShowOptions = {
    {"--rotate", ShowOption::Rotate},     {"--flip", ShowOption::Flip},
    {"--interval", ShowOption::Interval}, {"--loop", ShowOption::Loop},
    {"--speed", ShowOption::Speed},       {"--threshold", ShowOption::Threshold},
    {"--frames", ShowOption::Frames},     {"--clear-on-exit", ShowOption::ClearOnExit},
};

bool TakesValue(ShowOption option)
{
    return option != ShowOption::Frames && option != ShowOption::ClearOnExit && option != ShowOption::Loop;
}

// Which commands take the option, as the message names them.
const char* OnlyFor(ShowOption option, Verb verb)
{
    const bool shows = verb == Verb::Play || verb == Verb::Text || verb == Verb::Image;
    switch (option) {
    case ShowOption::Rotate:
    case ShowOption::Flip:
        return shows || verb == Verb::Set || verb == Verb::Read ? nullptr
                                                                : "is for set, clear, fill, read, play, text and image";
    case ShowOption::Loop:
    case ShowOption::ClearOnExit:
        return shows ? nullptr : "is for play, text and image";
    case ShowOption::Interval:
        return verb == Verb::Play || verb == Verb::Image ? nullptr : "is for play and image";
    case ShowOption::Speed:
        return verb == Verb::Text ? nullptr : "is for text only";
    case ShowOption::Threshold:
        return verb == Verb::Image ? nullptr : "is for image only";
    case ShowOption::Frames:
        return verb == Verb::Text || verb == Verb::Image ? nullptr : "is for text and image";
    }
    return nullptr;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

} // namespace

bool ShowsFrames(Verb verb)
{
    return verb == Verb::Play || verb == Verb::Text || verb == Verb::Image || verb == Verb::Identify;
}

bool FollowsDevices(Verb verb) { return verb == Verb::Play || verb == Verb::Text || verb == Verb::Image; }

std::variant<std::size_t, UsageError> ParseShowOption(const std::vector<std::string_view>& arguments, std::size_t at,
                                                      Invocation& invocation, std::set<std::string>& given)
{
    auto [key, value] = SplitOptionWord(arguments[at]);
    const auto found = kShowOptions.find(key);
    if (found == kShowOptions.end())
        return std::size_t{0};
    const ShowOption option = found->second;
    const std::string name(key);
    if (const char* onlyFor = OnlyFor(option, invocation.Command))
        return UsageError{name + " " + onlyFor};
    if (!given.insert(name).second)
        return UsageError{name + " given twice"};

    std::size_t taken = 1;
    if (option == ShowOption::Loop && !value && at + 1 < arguments.size() &&
        animation::WholeNumber(arguments[at + 1], 0, 999'999'999)) {
        value = arguments[at + 1]; // --loop N: only a number is taken as its count
        taken = 2;
    }
    if (!TakesValue(option) && option != ShowOption::Loop && value)
        return UsageError{name + " takes no value"};
    if (TakesValue(option) && !value) {
        if (at + 1 >= arguments.size())
            return UsageError{name + " needs a value"};
        value = arguments[at + 1];
        taken = 2;
    }

    ShowRequest& show = invocation.Show;
    switch (option) {
    case ShowOption::Rotate: {
        const auto turns = animation::QuarterTurnsOf(*value);
        if (!turns)
            return UsageError{"--rotate " + Quoted(*value) + " is not 0, 90, 180 or 270"};
        show.Turned.QuarterTurns = *turns;
        break;
    }
    case ShowOption::Flip: {
        const auto flip = animation::FlipOf(*value);
        if (!flip)
            return UsageError{"--flip " + Quoted(*value) + " is not horizontal or vertical"};
        show.Turned.Mirror = *flip;
        break;
    }
    case ShowOption::Interval: {
        const auto ms = animation::WholeNumber(*value, 1, animation::kMaxHold.count());
        if (!ms)
            return UsageError{"--interval " + Quoted(*value) + " is not a whole number of milliseconds from 1 to " +
                              std::to_string(animation::kMaxHold.count())};
        show.Interval = std::chrono::milliseconds(*ms);
        break;
    }
    case ShowOption::Loop:
        show.Loop = true;
        if (value) {
            const auto rounds = animation::WholeNumber(*value, 1, 999'999'999);
            if (!rounds)
                return UsageError{"--loop " + Quoted(*value) + " is not a whole number of rounds from 1 to 999999999"};
            show.Rounds = static_cast<int>(*rounds);
        }
        break;
    case ShowOption::Speed: {
        const auto speed = animation::WholeNumber(*value, 1, kMaxSpeed);
        if (!speed)
            return UsageError{"--speed " + Quoted(*value) + " is not a whole number of columns per second from 1 to " +
                              std::to_string(kMaxSpeed)};
        show.Speed = static_cast<int>(*speed);
        break;
    }
    case ShowOption::Threshold: {
        const auto level = animation::WholeNumber(*value, 0, 65535);
        if (!level)
            return UsageError{"--threshold " + Quoted(*value) + " is not a grey level from 0 to 65535"};
        show.Threshold = static_cast<unsigned>(*level);
        break;
    }
    case ShowOption::Frames:
        show.PrintFrames = true;
        break;
    case ShowOption::ClearOnExit:
        show.ClearOnExit = true;
        break;
    }
    return taken;
}

std::optional<UsageError> FinishShowCommand(std::string_view name, const std::vector<std::string_view>& positional,
                                            Invocation& invocation)
{
    ShowRequest& show = invocation.Show;
    if (invocation.Command == Verb::Identify) {
        if (!positional.empty())
            return UsageError{"identify takes no argument " + Quoted(positional[0])};
        if (!invocation.Device)
            return UsageError{"identify needs --device NODE, the matrix to blink (ledsctl list shows them)"};
        return std::nullopt;
    }
    const char* what = invocation.Command == Verb::Text ? "a message" : "a file";
    if (invocation.Command == Verb::Play && positional.empty())
        show.What = "-"; // play alone reads standard input
    else if (positional.size() != 1)
        return UsageError{std::string(name) + " takes " + what + ", not " + std::to_string(positional.size()) +
                          " arguments"};
    else
        show.What = std::string(positional[0]);
    if (invocation.Command == Verb::Play && show.FromStandardInput() && show.Loop)
        return UsageError{"--loop cannot repeat standard input"};
    if (show.PrintFrames && show.ClearOnExit)
        return UsageError{"--clear-on-exit shows nothing with --frames"};
    return std::nullopt;
}

} // namespace ledsctl
