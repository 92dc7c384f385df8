#include <stdint.h>

// 3 frames of an 8x8 LED matrix: rows from the top, the most significant bit the leftmost LED.
const uint8_t frames[][8] = {
    {0b00011000, 0b00111100, 0b01111110, 0b11111111, 0b11111111, 0b01111110, 0b00111100, 0b00011000},
    {0b10000000, 0b01000000, 0b00100000, 0b00010000, 0b00001000, 0b00000100, 0b00000010, 0b00000001},
    {0b11110000, 0b10000000, 0b11100000, 0b10000000, 0b00000000, 0b00000000, 0b00000000, 0b00000000},
};
// How long each frame stays, in milliseconds; 0 for the player's default.
const uint32_t frames_hold_ms[] = {
    20,
    0,
    30,
};
