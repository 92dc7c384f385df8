/*
 * Turns the options and arguments of the frame commands and of convert into the ShowRequest that
 * play_commands.cpp works from. ApplyShowOption checks one option at a time and stores its value;
 * FinishShowCommand must run after the options, as it places the remaining arguments and checks
 * what depends on several of them, such as the output format or --loop with standard input.
 * Nothing is printed here: a refusal goes back to the caller as a UsageError, and std::nullopt
 * means accepted.
 */
#include "ledsctl/play_command_line.h"

#include "animation/whole_number.h"

namespace ledsctl {

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// "play, png, gif, ...": the formats read, or those written.
std::string FormatNames(bool written)
{
    // The separator is added only once a name is in the list, so a format skipped at the start
    // leaves no leading comma.
    std::string names;
    for (const animation::FormatInfo& info : animation::Formats())
        if (!written || info.Writable)
            names += (names.empty() ? "" : ", ") + std::string(info.Name);
    return names;
}

// The written format OUT's extension names, where one does.
std::optional<animation::FileFormat> FormatOfName(std::string_view path)
{
    // Only a dot in the last part of the path counts: in "a.b/out" a slash follows the last dot,
    // so there is no extension. The extension keeps its dot and its case, and must equal an entry
    // of the table exactly.
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos || path.find_first_of("/\\", dot) != std::string_view::npos)
        return std::nullopt;
    const std::string_view extension = path.substr(dot);
    for (const animation::FormatInfo& info : animation::Formats()) {
        if (!info.Writable)
            continue;
        // Extensions holds entries separated by single spaces. Each turn compares the part before
        // the first space and then drops it; with no space left, substr(0, npos) is the whole
        // rest, and the empty view ends the loop.
        std::string_view list = info.Extensions;
        while (!list.empty()) {
            const auto space = list.find(' ');
            if (list.substr(0, space) == extension)
                return info.Format;
            list = space == std::string_view::npos ? std::string_view{} : list.substr(space + 1);
        }
    }
    return std::nullopt;
}

} // namespace

bool ShowsFrames(Verb verb)
{
    return verb == Verb::Play || verb == Verb::Text || verb == Verb::Image || verb == Verb::Identify;
}

bool FollowsDevices(Verb verb) { return verb == Verb::Play || verb == Verb::Text || verb == Verb::Image; }

// Cases that read *value without a test rely on the parser having supplied one; --loop is the case
// whose value may be absent.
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
        // The message takes its upper limit from the same constant as the check, so the two stay
        // in step.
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
            // The upper limit fits a 32-bit int, so the cast below loses nothing. Without a count,
            // Rounds stays as it was.
            const auto rounds = animation::WholeNumber(*value, 1, 999'999'999);
            if (!rounds)
                return UsageError{"--loop " + Quoted(*value) + " is not a whole number of rounds from 1 to 999999999"};
            show.Rounds = static_cast<int>(*rounds);
        }
        break;
    case Option::Speed: {
        // Zero must be refused here, as PreparePlay divides by the speed to get the time of one
        // column.
        const auto speed = animation::WholeNumber(*value, 1, kMaxSpeed);
        if (!speed)
            return UsageError{"--speed " + Quoted(*value) + " is not a whole number of columns per second from 1 to " +
                              std::to_string(kMaxSpeed)};
        show.Speed = static_cast<int>(*speed);
        break;
    }
    case Option::Threshold: {
        // The level is stored twice: ReadAnyFormat passes on show.Picture alone, so the copy there
        // is the one that reaches the picture reader.
        const auto level = animation::WholeNumber(*value, 0, 65535);
        if (!level)
            return UsageError{"--threshold " + Quoted(*value) + " is not a grey level from 0 to 65535"};
        show.Threshold = static_cast<unsigned>(*level);
        show.Picture.Threshold = show.Threshold;
        break;
    }
    case Option::Format:
    case Option::To: {
        // The lookup also finds formats that are read but not written. --format takes those, while
        // --to refuses them with a message of its own, apart from the one for an unknown name.
        const auto format = animation::FormatNamed(*value);
        const std::string name = option == Option::To ? "--to" : "--format";
        if (!format)
            return UsageError{name + " " + Quoted(*value) + " is not " + FormatNames(option == Option::To)};
        if (option == Option::To && !animation::Describe(*format).Writable)
            return UsageError{"--to " + Quoted(*value) + " is read, not written: " + FormatNames(true)};
        (option == Option::To ? show.To : show.Format) = format;
        break;
    }
    case Option::Fit:
        show.Picture.Fit = true;
        break;
    case Option::Dither:
        if (*value == "ordered")
            show.Picture.Dithering = animation::Dither::Ordered;
        else if (*value == "diffusion")
            show.Picture.Dithering = animation::Dither::Diffusion;
        else
            return UsageError{"--dither " + Quoted(*value) + " is not ordered or diffusion"};
        break;
    case Option::Scale: {
        const auto scale = animation::WholeNumber(*value, 1, 64);
        if (!scale)
            return UsageError{"--scale " + Quoted(*value) + " is not a whole number of pixels per LED from 1 to 64"};
        show.Scale = static_cast<unsigned>(*scale);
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
        // identify has nothing to read, so it returns with What and Output untouched; its one need
        // is a named device.
        if (!positional.empty())
            return UsageError{"identify takes no argument " + Quoted(positional[0])};
        if (!invocation.Device)
            return UsageError{"identify needs --device NODE, the matrix to blink (ledsctl list shows them)"};
        return std::nullopt;
    }
    if (invocation.Command == Verb::Convert) {
        if (positional.size() != 2)
            return UsageError{"convert takes IN and OUT, not " + std::to_string(positional.size()) + " arguments"};
        show.What = std::string(positional[0]);
        show.Output = std::string(positional[1]);
        // An explicit --to wins over the extension: "--to gif" with out.png writes gif. An output
        // of "-" has no dot, so standard output needs --to. Convert dereferences show.To without a
        // test and relies on the refusal below.
        if (!show.To)
            show.To = FormatOfName(show.Output);
        if (!show.To)
            return UsageError{"convert: " + Quoted(show.Output) + " does not say its format: give --to " +
                              FormatNames(true)};
        return std::nullopt;
    }
    const char* what = invocation.Command == Verb::Text ? "a message" : "a file";
    // Apart from play without arguments, exactly one is needed: a text message of two words must
    // be quoted, or it counts as two arguments and is refused.
    if (invocation.Command == Verb::Play && positional.empty())
        show.What = "-"; // play alone reads standard input
    else if (positional.size() != 1)
        return UsageError{std::string(name) + " takes " + what + ", not " + std::to_string(positional.size()) +
                          " arguments"};
    else
        show.What = std::string(positional[0]);
    // PreparePlay gives standard input to a FrameStream, which gets no round count, so --loop
    // would have no effect there. The verb is tested because for text What is a message, not a
    // path.
    if (invocation.Command == Verb::Play && show.FromStandardInput() && show.Loop)
        return UsageError{"--loop cannot repeat standard input"};
    return std::nullopt;
}

} // namespace ledsctl
