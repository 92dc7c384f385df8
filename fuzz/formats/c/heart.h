#include <stdint.h>

// 3 frames of an 8x8 LED matrix: byte r of a word is row r from the top, bit c of it column c from the left.
const uint64_t frames[] = {
    0x183C7EFFFF7E3C18,
    0x8040201008040201,
    0x000000000107010F,
};
// How long each frame stays, in milliseconds; 0 for the player's default.
const uint32_t frames_hold_ms[] = {
    20,
    0,
    30,
};
