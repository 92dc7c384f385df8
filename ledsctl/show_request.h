#pragma once

#include "animation/file_format.h"
#include "animation/orientation.h"

#include <chrono>
#include <optional>
#include <string>

namespace ledsctl {

// How play, text, image and identify show their frames, and how every
// command that shows or reads a pattern turns it; checked when parsed.
struct ShowRequest {
    animation::Orientation Turned;               // --rotate, --flip
    std::string What;                            // play: FILE or "-"; text: the message; image: FILE
    bool Loop = false;                           // --loop
    std::optional<int> Rounds;                   // --loop N; forever without
    std::chrono::milliseconds Interval{100};     // --interval: for frames without @MS
    int Speed = 10;                              // --speed, columns per second
    std::optional<unsigned> Threshold;           // --threshold; half the image's maximum without
    bool PrintFrames = false;                    // --frames
    bool ClearOnExit = false;                    // --clear-on-exit
    std::optional<animation::FileFormat> Format; // --format: what FILE is, where its content does not tell
    animation::PictureOptions Picture;           // --fit, --dither, and --threshold for pictures
    std::optional<animation::FileFormat> To;     // convert --to; else by OUT's extension
    unsigned Scale = 1;                          // convert --scale: pixels per LED
    std::string Output;                          // convert: OUT or "-"

    bool FromStandardInput() const { return What == "-"; }
};

} // namespace ledsctl
