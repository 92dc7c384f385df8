#pragma once

#include "ledsctl/command_line.h"

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ledsctl {

// The command line of the commands that show frames (play, text, image,
// identify) and of --rotate and --flip, beside the other commands'.

// True for play, text, image and identify.
bool ShowsFrames(Verb verb);

// True for play, text and image, which follow matrices plugged in and
// pulled out while they play.
bool FollowsDevices(Verb verb);

// Reads the option at arguments[at] if it is one of these: the number of
// arguments it took (1, or 2 with a separate value), 0 when it is none of
// these, or what is wrong with it. `given` holds those read before: each
// may be given once.
std::variant<std::size_t, UsageError> ParseShowOption(const std::vector<std::string_view>& arguments, std::size_t at,
                                                      Invocation& invocation, std::set<std::string>& given);

// Checks the arguments after the options of play, text, image and identify,
// and what the options leave to check together.
std::optional<UsageError> FinishShowCommand(std::string_view name, const std::vector<std::string_view>& positional,
                                            Invocation& invocation);

// The fastest scroll, in columns per second.
inline constexpr int kMaxSpeed = 1000;

} // namespace ledsctl
