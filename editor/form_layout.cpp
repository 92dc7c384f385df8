/*
 * Names the form's controls and puts them in the orders used to make, tab through and read them. A
 * control is only a kind with a row and column, so these lists hold no windows and each call
 * builds a new one. Grid sizes come from device::led_report and the buttons from kPushButtons.
 */
#include "editor/form_layout.h"

namespace editor::form_layout {

namespace {

using device::led_report::kColumns;
using device::led_report::kRows;

Control LedAt(int row, int column) { return {Control::Led, row, column}; }
// Column stays 0, so two values for the same field compare equal.
Control FieldOf(int row) { return {Control::Field, row, 0}; }
Control PushButtonAt(int index) { return {Control::PushButton, 0, index}; }

} // namespace

const PushButton& PushButtonFor(Command command)
{
    for (const PushButton& button : kPushButtons)
        if (button.Does == command)
            return button;
    return kPushButtons.front(); // every command has its button: test_form_layout checks it
}

std::string LedName(int row, int column)
{
    // Row 0, column 3 is called "Row 1, column 4".
    return "Row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1);
}

std::string FieldName(int row) { return "Row " + std::to_string(row + 1) + " value"; }

std::vector<Control> CreationOrder()
{
    std::vector<Control> order{LedAt(0, 0), FieldOf(0)};
    for (int i = 0; i < int(kPushButtons.size()); ++i)
        order.push_back(PushButtonAt(i));
    for (int c = 1; c < kColumns; ++c) {
        order.push_back(LedAt(0, c));
        // The column counter doubles as the field's row, so this reaches every field only while
        // kColumns equals kRows.
        order.push_back(FieldOf(c));
    }
    // Starts at row 1, since row 0 has been made above.
    for (int r = 1; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            order.push_back(LedAt(r, c));
    return order;
}

std::vector<Control> TabOrder()
{
    std::vector<Control> order;
    for (int r = 0; r < kRows; ++r)
        order.push_back(FieldOf(r));
    for (int i = 0; i < int(kPushButtons.size()); ++i)
        order.push_back(PushButtonAt(i));
    return order;
}

std::vector<Control> ReadingOrder()
{
    std::vector<Control> order;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c)
            order.push_back(LedAt(r, c));
        order.push_back(FieldOf(r));
    }
    for (int i = 0; i < int(kPushButtons.size()); ++i)
        order.push_back(PushButtonAt(i));
    return order;
}

} // namespace editor::form_layout
