#pragma once

#include "ledsctl/command_line.h"
#include "ledsctl/option_table.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ledsctl {

// The command line of the commands that show frames (play, text, image,
// identify) and of --rotate and --flip, beside the other commands'; which
// command takes which option is option_table.h's.

// True for play, text, image and identify.
bool ShowsFrames(Verb verb);

// True for play, text and image, which follow matrices plugged in and
// pulled out while they play.
bool FollowsDevices(Verb verb);

// Takes the value of one of --rotate, --flip, --interval, --loop, --speed,
// --threshold, --frames, --clear-on-exit and the file formats' --format,
// --fit, --dither, --to and --scale, checked; `value` is there for
// each that needs one (and for --loop N).
std::optional<UsageError> ApplyShowOption(Option option, std::optional<std::string_view> value, ShowRequest& show);

// Checks the arguments after the options of play, text, image, identify and
// convert, and what the options leave to check together.
std::optional<UsageError> FinishShowCommand(std::string_view name, const std::vector<std::string_view>& positional,
                                            Invocation& invocation);

// The fastest scroll, in columns per second.
inline constexpr int kMaxSpeed = 1000;

} // namespace ledsctl
