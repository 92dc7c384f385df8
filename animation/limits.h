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

// The largest picture a header may declare, 16 megapixels, checked before
// anything is decoded; and the most pixels a whole picture may decode to,
// all its frames together, so that a small file of many frames on a large
// canvas costs no more than a few large pictures.
inline constexpr unsigned long long kMaxPicturePixels = 16ull * 1024 * 1024;
inline constexpr unsigned long long kMaxDecodedPixels = 16 * kMaxPicturePixels;

// The longest a frame may stay: an hour, as the longest wait of the options.
inline constexpr std::chrono::milliseconds kMaxHold{3'600'000};

} // namespace animation
