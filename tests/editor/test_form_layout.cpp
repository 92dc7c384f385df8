// The form's layout as both windows read it: the grid and the fields
// level with it, the push buttons, the names, and the three orders.

#include "editor/form_layout.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <set>
#include <string>

using editor::form_layout::Box;
using editor::form_layout::Control;

// Compares the form's layout with coordinates, captions and orders written out here, so a change
// to the layout has to be made here too. Positions and names come first, for the grid with its
// fields and then for the push buttons. The last case builds three lists of controls step by step
// and compares each as a whole, so a missing, extra or swapped control fails it. The cases share
// no state.
TEST_CASE("the LEDs stand edge to edge and each field level with its row")
{
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            CAPTURE(r);
            CAPTURE(c);
            // The steps equal an LED's width and height, so neighbours touch: row 2, column 3
            // stands at 8 + 69 = 77 across and 8 + 44 = 52 down.
            CHECK(editor::form_layout::Led(r, c) == Box{8 + 23 * c, 8 + 22 * r, 23, 22});
            CHECK(editor::form_layout::LedName(r, c) ==
                  "Row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1));
        }
        // One unit less than the row step of 22 keeps neighbouring fields apart. The grid ends at
        // 169 + 23 = 192, and a field spans 204 to 226 of the 234 wide client area.
        CHECK(editor::form_layout::Field(r) == Box{204, 8 + 22 * r, 22, 21});
        CHECK(editor::form_layout::FieldName(r) == "Row " + std::to_string(r + 1) + " value");
        // Right of the grid, inside the client area.
        CHECK(editor::form_layout::Field(r).Left >=
              editor::form_layout::Led(r, 7).Left + editor::form_layout::Led(r, 7).Width);
        CHECK(editor::form_layout::Field(r).Left + editor::form_layout::Field(r).Width <=
              editor::form_layout::kClientWidth);
    }
    CHECK(editor::form_layout::kFieldMaxLength == 2);
    CHECK(std::string(editor::form_layout::kFieldDescription) ==
          "The row's value in hexadecimal, bit 0 the leftmost LED");
}

TEST_CASE("the push buttons stand below the grid with their captions")
{
    const struct {
        editor::form_layout::Command Does;
        const char* Caption;
        int Left;
    } expected[] = {
        {editor::form_layout::Command::ClearAll, "Clear All", 8},
        {editor::form_layout::Command::SetAll, "Set All", 75},
        {editor::form_layout::Command::Read, "Read", 142},
    };
    REQUIRE(editor::form_layout::kPushButtons.size() == 3);
    for (std::size_t i = 0; i < 3; ++i) {
        CAPTURE(expected[i].Caption);
        CHECK(editor::form_layout::kPushButtons[i].Does == expected[i].Does);
        CHECK(std::string(editor::form_layout::kPushButtons[i].Caption) == expected[i].Caption);
        // The grid ends at 8 + 8 * 22 = 184, 16 above the buttons. Their left edges step by 67,
        // which leaves 18 between them.
        CHECK(editor::form_layout::kPushButtons[i].Bounds == Box{expected[i].Left, 200, 49, 25});
        CHECK(editor::form_layout::PushButtonFor(expected[i].Does).Caption ==
              editor::form_layout::kPushButtons[i].Caption);
    }
    CHECK(editor::form_layout::kClientWidth == 234);
    CHECK(editor::form_layout::kClientHeight == 234);
}

TEST_CASE("the controls are made, tabbed through and read each in its own order")
{
    const auto led = [](int r, int c) { return Control{Control::Led, r, c}; };
    const auto field = [](int r) { return Control{Control::Field, r, 0}; };
    // A push button's index takes the place of the column, and its row stays 0.
    const auto push = [](int i) { return Control{Control::PushButton, 0, i}; };

    std::vector<Control> made{led(0, 0), field(0), push(0), push(1), push(2)};
    // Here c is a column for the LED and a row for the field: the top row's LEDs alternate with
    // the fields further down.
    for (int c = 1; c < 8; ++c)
        made.insert(made.end(), {led(0, c), field(c)});
    for (int r = 1; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            made.push_back(led(r, c));
    CHECK(editor::form_layout::CreationOrder() == made);

    // No LED is a tab stop, so the list has 8 + 3 = 11 entries.
    std::vector<Control> tabbed;
    for (int r = 0; r < 8; ++r)
        tabbed.push_back(field(r));
    tabbed.insert(tabbed.end(), {push(0), push(1), push(2)});
    CHECK(editor::form_layout::TabOrder() == tabbed);

    std::vector<Control> read;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c)
            read.push_back(led(r, c));
        read.push_back(field(r));
    }
    read.insert(read.end(), {push(0), push(1), push(2)});
    CHECK(editor::form_layout::ReadingOrder() == read);
}
