#include "editor/pattern.h"

#include "device/row_value.h"

namespace editor {

using device::led_report::RowByte;

Pattern::Pattern() { texts_.fill(device::RowText(0)); }

animation::MatrixRows Pattern::Rows() const
{
    animation::MatrixRows rows{};
    for (int r = 0; r < device::led_report::kRows; ++r)
        rows[static_cast<std::size_t>(r)] = report_.at(RowByte(r));
    return rows;
}

bool Pattern::Lit(int row, int column) const { return (report_.at(RowByte(row)) >> column) & 1u; }

void Pattern::SetRow(int row, std::uint8_t value, PatternChange& change)
{
    std::string& text = texts_.at(static_cast<std::size_t>(row));
    std::uint8_t& byte = report_.at(RowByte(row));
    if (byte != value)
        change.Leds.set(static_cast<std::size_t>(row));
    byte = value;
    if (text != device::RowText(value)) {
        text = device::RowText(value);
        change.Texts.set(static_cast<std::size_t>(row));
    }
}

PatternChange Pattern::ToggleLed(int row, int column)
{
    // The other bits of the row come from its text, which may have been
    // typed as anything: it counts as its value.
    const std::uint8_t value = device::RowValueOf(RowText(row)) ^ static_cast<std::uint8_t>(1u << column);
    PatternChange change;
    SetRow(row, value, change);
    // Once as the row's text changes, once more for the click itself.
    change.Sends = 2;
    return change;
}

PatternChange Pattern::SetRowText(int row, const std::string& text)
{
    PatternChange change;
    std::string& shown = texts_.at(static_cast<std::size_t>(row));
    if (text == shown)
        return change;
    shown = text; // the text stays as typed
    std::uint8_t& byte = report_.at(RowByte(row));
    const std::uint8_t value = device::RowValueOf(text);
    if (byte != value)
        change.Leds.set(static_cast<std::size_t>(row));
    byte = value;
    // Once for every change of the text.
    change.Sends = 1;
    return change;
}

PatternChange Pattern::SetEveryLed(bool lit)
{
    const std::uint8_t value = lit ? 0xFF : 0x00;
    PatternChange change;
    // A row none of whose LEDs changes keeps its text as typed.
    for (int r = 0; r < device::led_report::kRows; ++r)
        if (report_.at(RowByte(r)) != value)
            SetRow(r, value, change);
    // Once for the whole grid, also when nothing changed.
    change.Sends = 1;
    return change;
}

PatternChange Pattern::Load(const device::LedReport& read, std::size_t bytesRead)
{
    PatternChange change;
    if (bytesRead == 0)
        return change;
    for (int r = 0; r < device::led_report::kRows; ++r)
        SetRow(r, read.at(RowByte(r)), change);
    report_ = read;
    // A read sends nothing: the matrix shows what it sent already.
    change.Sends = 0;
    return change;
}

PatternChange Pattern::Show(const animation::MatrixRows& rows)
{
    PatternChange change;
    for (int r = 0; r < device::led_report::kRows; ++r)
        SetRow(r, rows[static_cast<std::size_t>(r)], change);
    // The matrices get the frame they are to show, once, when it differs.
    change.Sends = change.Leds.any() ? 1 : 0;
    return change;
}

} // namespace editor
