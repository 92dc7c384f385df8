#pragma once

// Report descriptors the emulated devices are made with: the recorded ones
// by name, and one that no device could have.

#include "recorded_descriptors.h"

#include <cstdint>
#include <vector>

namespace descriptors {

using Bytes = std::vector<std::uint8_t>;

inline const Bytes& kMatrix = RecordedBytes("led_matrix");
inline const Bytes& kNumberedMatrix = RecordedBytes("led_matrix_numbered");
inline const Bytes& kOneByteOutput = RecordedBytes("led_matrix_one_byte_output");
inline const Bytes& kInputOnly = RecordedBytes("led_matrix_input_only");
inline const Bytes& kLongInput = RecordedBytes("led_matrix_long_input");
inline const Bytes& kTwoCollections = RecordedBytes("two_collections");
inline const Bytes& kKeyboard = RecordedBytes("keyboard_046a_0011");

// A collection that is never closed.
inline const Bytes kUnbalanced = {0x06, 0x00, 0xFF, 0x09, 0x80, 0xA1, 0x01};

} // namespace descriptors
