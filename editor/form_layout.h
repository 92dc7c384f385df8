#pragma once

#include "device/led_report.h"

#include <array>
#include <string>
#include <vector>

// The window's form as data, for every front-end: where each control
// stands, what it is called, and the orders they are made, tabbed through
// and read in. Coordinates are client-area pixels at 96 dots per inch.
namespace editor::form_layout {

struct Box {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    bool operator==(const Box&) const = default;
};

inline constexpr int kClientWidth = 234;
inline constexpr int kClientHeight = 234;

// The form's font: a sans serif of 8 points at 96 dpi, 11 pixels high.
inline constexpr int kFontPixels = 11;

// The LEDs stand edge to edge from (8, 8).
inline constexpr Box Led(int row, int column) { return {8 + 23 * column, 8 + 22 * row, 23, 22}; }

// One LED height (22) below the field above, not one field height (21), so
// that each field stands level with its row of LEDs.
inline constexpr Box Field(int row) { return {204, 8 + 22 * row, 22, 21}; }
inline constexpr int kFieldMaxLength = 2;

enum class Command { ClearAll, SetAll, Read };

struct PushButton {
    Command Does;
    const char* Caption;
    Box Bounds;
};

inline constexpr std::array<PushButton, 3> kPushButtons{{
    {Command::ClearAll, "Clear All", {8, 200, 49, 25}},
    {Command::SetAll, "Set All", {75, 200, 49, 25}},
    {Command::Read, "Read", {142, 200, 49, 25}},
}};

// The push button that does `command`.
const PushButton& PushButtonFor(Command command);

// Named for people, counting from 1; the LEDs need no description, the
// field says what its row adds up to.
std::string LedName(int row, int column);
std::string FieldName(int row);
inline constexpr char kFieldDescription[] = "The row's value in hexadecimal, bit 0 the leftmost LED";

// One of the form's controls.
struct Control {
    enum Kind { Led, Field, PushButton } Is;
    int Row = 0;    // LED, field
    int Column = 0; // LED; for a push button, its index in kPushButtons

    bool operator==(const Control&) const = default;
};

// The order the controls are made in: the first LED, the first field, the
// push buttons; the rest of row 0, each LED with the field of the row its
// column numbers; then rows 1 to 7 of LEDs.
std::vector<Control> CreationOrder();

// The tab stops in the order Tab visits them: the fields of rows 0 to 7,
// then "Clear All", "Set All", "Read". The LEDs take no focus.
std::vector<Control> TabOrder();

// The order in which a sighted user reads the form, and assistive
// technology is told it: each row's LEDs left to right, then its field;
// then the push buttons.
std::vector<Control> ReadingOrder();

} // namespace editor::form_layout
