#include "ledsctl/play_command_line.h"

#include "animation/whole_number.h"

namespace ledsctl {

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

} // namespace

bool ShowsFrames(Verb verb)
{
    return verb == Verb::Play || verb == Verb::Text || verb == Verb::Image || verb == Verb::Identify;
}

bool FollowsDevices(Verb verb) { return verb == Verb::Play || verb == Verb::Text || verb == Verb::Image; }

std::optional<UsageError> ApplyShowOption(Option option, std::optional<std::string_view> value, ShowRequest& show)
{
    switch (option) {
    case Option::Rotate: {
        const auto turns = animation::QuarterTurnsOf(*value);
        if (!turns)
            return UsageError{"--rotate " + Quoted(*value) + " is not 0, 90, 180 or 270"};
        show.Turned.QuarterTurns = *turns;
        break;
    }
    case Option::Flip: {
        const auto flip = animation::FlipOf(*value);
        if (!flip)
            return UsageError{"--flip " + Quoted(*value) + " is not horizontal or vertical"};
        show.Turned.Mirror = *flip;
        break;
    }
    case Option::Interval: {
        const auto ms = animation::WholeNumber(*value, 1, animation::kMaxHold.count());
        if (!ms)
            return UsageError{"--interval " + Quoted(*value) + " is not a whole number of milliseconds from 1 to " +
                              std::to_string(animation::kMaxHold.count())};
        show.Interval = std::chrono::milliseconds(*ms);
        break;
    }
    case Option::Loop:
        show.Loop = true;
        if (value) {
            const auto rounds = animation::WholeNumber(*value, 1, 999'999'999);
            if (!rounds)
                return UsageError{"--loop " + Quoted(*value) + " is not a whole number of rounds from 1 to 999999999"};
            show.Rounds = static_cast<int>(*rounds);
        }
        break;
    case Option::Speed: {
        const auto speed = animation::WholeNumber(*value, 1, kMaxSpeed);
        if (!speed)
            return UsageError{"--speed " + Quoted(*value) + " is not a whole number of columns per second from 1 to " +
                              std::to_string(kMaxSpeed)};
        show.Speed = static_cast<int>(*speed);
        break;
    }
    case Option::Threshold: {
        const auto level = animation::WholeNumber(*value, 0, 65535);
        if (!level)
            return UsageError{"--threshold " + Quoted(*value) + " is not a grey level from 0 to 65535"};
        show.Threshold = static_cast<unsigned>(*level);
        break;
    }
    case Option::Frames:
        show.PrintFrames = true;
        break;
    case Option::ClearOnExit:
        show.ClearOnExit = true;
        break;
    default:
        break; // the options of every command: ApplyOption's
    }
    return std::nullopt;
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
    return std::nullopt;
}

} // namespace ledsctl
