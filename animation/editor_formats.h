#pragma once

#include "animation/frame.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace animation {

// Other editors' formats for 8x8 matrices. Every reader gives the frames or
// why it refuses, with where ("word 3: ...", "line 12: ...").

// A web editor's words: one of 16 hex digits per frame, row 0 in the lowest
// byte (our rows 01 02 04 08 10 20 40 80 are its 8040201008040201), the
// frames separated by '|' or line breaks. No frame times.
std::variant<std::vector<Frame>, std::string> ReadHexWords(std::string_view text);
std::string WriteHexWords(const std::vector<Frame>& frames);

// C arrays as microcontroller code holds them: words as above
// (`const uint64_t frames[] = { 0x8040201008040201, };`), or eight rows
// per frame in binary, the most significant bit the leftmost LED
// (`const uint8_t frames[][8] = { { 0b10000000, ... }, };`). Where a frame
// has a hold of its own, a second array holds every frame's in
// milliseconds, 0 for the default (`const uint32_t frames_hold_ms[]`).
// Reading takes the first array of frames and, after it, an array of as
// many numbers as its holds; comments and preprocessor lines are skipped.
enum class CArrayForm { Words, Bits };
std::variant<std::vector<Frame>, std::string> ReadCArrays(std::string_view text);
std::string WriteCArrays(const std::vector<Frame>& frames, CArrayForm form);

// The text files of a desktop matrix editor (.leds), read only: a
// "{header" block, then per frame an "{anim" block with "w:8", "h:8" and
// eight "r:" lines of one 6-hex-digit colour per pixel. 000000 is off, and
// any other colour lights (a colour file is taken as on and off, not
// refused); another size is refused. Such files keep no frame times.
std::variant<std::vector<Frame>, std::string> ReadLedsText(std::string_view text);

} // namespace animation
