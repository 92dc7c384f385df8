#pragma once

#include <chrono>
#include <cstddef>

// The bounds every reader of patterns and animations keeps, whichever
// program reads: what a file may be before any of it is taken in.
namespace animation {

// The largest play file taken: some hundred thousand frames.
inline constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

// The longest line the play format takes, comment included; a longer one
// is refused before it is whole, so that a stream without line breaks
// cannot fill the memory.
inline constexpr std::size_t kMaxLineLength = 1024;

// The largest picture file taken, and the most frames a strip of pictures
// may hold: enough for thousands of frames in any of the formats.
inline constexpr std::size_t kMaxImageBytes = 4 * 1024 * 1024;
inline constexpr int kMaxImageFrames = 10'000;

// The longest a frame may stay: an hour, as the longest wait of the options.
inline constexpr std::chrono::milliseconds kMaxHold{3'600'000};

} // namespace animation
