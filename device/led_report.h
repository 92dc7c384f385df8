#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The LED report exchanged with a matrix in both directions: byte 0 is the
// HID report ID, bytes 1 to 8 are rows 0 to 7 (bit c = column c, 1 = lit),
// the rest is carried along without meaning.
namespace device::led_report {

inline constexpr std::size_t kSize = 64;
inline constexpr std::size_t kReportIdByte = 0;
inline constexpr std::size_t kFirstRowByte = 1;
inline constexpr int kRows = 8;
inline constexpr int kColumns = 8;

inline constexpr std::size_t RowByte(int row) { return kFirstRowByte + static_cast<std::size_t>(row); }

} // namespace device::led_report

namespace device {

using LedReport = std::array<std::uint8_t, led_report::kSize>;

} // namespace device
