#pragma once

#include "animation/matrix_rows.h"
#include "device/led_report.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <string>

namespace editor {

// What one operation on the pattern changed on screen, and how many times
// the report is to be sent for it.
struct PatternChange {
    std::bitset<device::led_report::kRows> Texts; // rows whose field shows a new text
    std::bitset<device::led_report::kRows> Leds;  // rows whose LEDs light otherwise
    int Sends = 0;

    bool operator==(const PatternChange&) const = default;
};

// The pattern the window edits: the eight row texts as the fields show
// them and the report that goes to the matrices, whose bytes 1 to 8 are
// the rows and whose other bytes are carried along. The LEDs are the row
// bytes. A row's text is its byte in two upper-case hexadecimal digits,
// except after the user typed it, when it stays as typed.
class Pattern {
public:
    Pattern();

    const std::string& RowText(int row) const { return texts_.at(static_cast<std::size_t>(row)); }
    bool Lit(int row, int column) const;
    const device::LedReport& Report() const { return report_; }
    // The rows of the report, as a frame holds them.
    animation::MatrixRows Rows() const;

    // The user clicked the LED: it toggles, its row's text is rewritten.
    PatternChange ToggleLed(int row, int column);
    // The user changed a row's text: its LEDs follow its value.
    PatternChange SetRowText(int row, const std::string& text);
    // "Set All" and "Clear All": every LED.
    PatternChange SetAll() { return SetEveryLed(true); }
    PatternChange ClearAll() { return SetEveryLed(false); }
    // What "Read" got: `bytesRead` bytes of `read`, the rest zero. The whole
    // report is kept, so bytes past the rows go out with the next change;
    // a read that got nothing changes nothing.
    PatternChange Load(const device::LedReport& read, std::size_t bytesRead);
    // Another frame comes to the form (undo, redo, another frame, a file):
    // its rows, each text its byte's two digits, the bytes past the rows
    // kept. Sent once when an LED changed.
    PatternChange Show(const animation::MatrixRows& rows);

private:
    PatternChange SetEveryLed(bool lit);
    // Row `row` becomes `value`, its text the value's two digits.
    void SetRow(int row, std::uint8_t value, PatternChange& change);

    std::array<std::string, device::led_report::kRows> texts_;
    device::LedReport report_{};
};

} // namespace editor
