#pragma once

#include "ledsctl/command_line.h"
#include "ledsctl/frame_source.h"
#include "ledsctl/player.h"

#include "device/device_list.h"
#include "loops/runnable_event_loop.h"

#include <cstdio>
#include <memory>
#include <variant>

namespace ledsctl {

// play, text, image and identify, once the command line is read.

// What a play shows, read before any device is touched, so that a bad file
// reaches no matrix.
struct PreparedPlay {
    std::unique_ptr<StandardInput> Input; // play -
    std::unique_ptr<FrameSource> Source;
};

// The frames of play, text or image; or, when nothing is left to show
// (--frames printed them, or the file or message was refused), the exit code.
std::variant<PreparedPlay, int> PreparePlay(const Invocation& invocation, loops::RunnableEventLoop& loop,
                                            std::FILE* out, std::FILE* err);

// Plays them to the matrices `targets` lists; a stop ends the process as
// the signal would, after the clean-up.
int RunPlay(PreparedPlay& play, const Invocation& invocation, device::DeviceList& devices,
            loops::RunnableEventLoop& loop, const Player::Targets& targets, std::FILE* err);

// Blinks the first matrix `targets` lists for about two seconds, then
// shows what it read from it before (dark if it sent nothing).
int Identify(device::DeviceList& devices, loops::RunnableEventLoop& loop, const Player::Targets& targets,
             std::FILE* err);

// convert: reads IN (or standard input) and writes OUT (or standard
// output) in the format asked; touches no device. Returns the exit code.
int Convert(const Invocation& invocation, std::FILE* in, std::FILE* out, std::FILE* err);

} // namespace ledsctl
