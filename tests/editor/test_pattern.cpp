// The pattern alone: each operation as the user does it, the texts and the
// report it leaves, what it says changed on screen and how often it sends.

#include "tests/support/led_reports.h"

#include "editor/pattern.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using Texts = std::vector<std::string>;
using Rows = std::vector<std::uint8_t>;

namespace {

Texts TextsOf(const editor::Pattern& p)
{
    Texts texts;
    for (int r = 0; r < 8; ++r)
        texts.push_back(p.RowText(r));
    return texts;
}

// Indexed by row, not by report byte: RowByte skips the report ID, so entry 0 is the top row.
Rows RowsOf(const editor::Pattern& p)
{
    Rows rows;
    for (int r = 0; r < 8; ++r)
        rows.push_back(p.Report()[device::led_report::RowByte(r)]);
    return rows;
}

// A report as a read brings it: byte 0, then the rows.
device::LedReport ReadReport(std::uint8_t id, Rows rows)
{
    // Built at the full report size, so rows left out of the list, and the bytes after the rows,
    // are zero.
    const std::vector<std::uint8_t> bytes = ReportBytes(rows, device::led_report::kSize, id);
    device::LedReport report{};
    std::copy(bytes.begin(), bytes.end(), report.begin());
    return report;
}

const Texts kZeros(8, "00");

} // namespace

TEST_CASE("a new pattern shows 00 in every row and a report of zeros")
{
    const editor::Pattern p;
    CHECK(TextsOf(p) == kZeros);
    CHECK(p.Report() == device::LedReport{});
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            CHECK_FALSE(p.Lit(r, c));
}

// Each case runs its Before steps on a fresh pattern, then the one operation under test, and
// compares the texts, the rows and the returned change. Texts and LEDs are tracked apart because a
// text can change while its value does not, and the other way round for a row the user typed.
TEST_CASE("each operation: the texts and rows it leaves, what it changed on screen, how often it sends")
{
    using Step = std::function<editor::PatternChange(editor::Pattern&)>;
    // The arguments are captured by copy, because the step is stored in the table and runs long
    // after this call has returned.
    const auto toggle = [](int r, int c) { return Step([=](editor::Pattern& p) { return p.ToggleLed(r, c); }); };
    const auto type = [](int r, std::string text) {
        return Step([=](editor::Pattern& p) { return p.SetRowText(r, text); });
    };
    const Step setAll = [](editor::Pattern& p) { return p.SetAll(); };
    const Step clearAll = [](editor::Pattern& p) { return p.ClearAll(); };
    // Builds the set of rows a change names, with row r as bit r: rows({0, 2}) has the value 5.
    const auto rows = [](std::initializer_list<int> list) {
        std::bitset<8> set;
        for (int r : list)
            set.set(std::size_t(r));
        return set;
    };
    const Texts allFF(8, "FF");
    const Rows zeroRows(8, 0), fullRows(8, 0xFF);

    const struct {
        const char* Name;
        std::vector<Step> Before; // brings the pattern to where the case starts
        Step Operation;
        Texts TextsAfter;
        Rows RowsAfter;
        // In the rows below this reads as the texts to rewrite, the rows whose LEDs changed, and
        // the number of sends. Typing never lists its own row under the texts, since the field
        // already shows what was typed.
        editor::PatternChange Change;
    } cases[] = {
        {"a click lights the LED and sends twice",
         {},
         toggle(2, 3),
         {"00", "00", "08", "00", "00", "00", "00", "00"},
         {0, 0, 0x08, 0, 0, 0, 0, 0},
         {rows({2}), rows({2}), 2}},
        {"a second click puts it out and sends twice again",
         {toggle(2, 3)},
         toggle(2, 3),
         kZeros,
         zeroRows,
         {rows({2}), rows({2}), 2}},
        {"a click takes the other bits from the text, whatever its case",
         {type(4, "a5")},
         toggle(4, 0),
         {"00", "00", "00", "00", "A4", "00", "00", "00"},
         {0, 0, 0, 0, 0xA4, 0, 0, 0},
         {rows({4}), rows({4}), 2}},
        {"a click on a row typed as no number counts it as 0",
         {type(6, "zz")},
         toggle(6, 3),
         {"00", "00", "00", "00", "00", "00", "08", "00"},
         {0, 0, 0, 0, 0, 0, 0x08, 0},
         {rows({6}), rows({6}), 2}},
        {"a typed text sets the row's LEDs, stays as typed and sends once",
         {},
         type(4, "a5"),
         {"00", "00", "00", "00", "a5", "00", "00", "00"},
         {0, 0, 0, 0, 0xA5, 0, 0, 0},
         {rows({}), rows({4}), 1}},
        {"one typed digit is its value",
         {type(4, "a")},
         type(4, "a5"),
         {"00", "00", "00", "00", "a5", "00", "00", "00"},
         {0, 0, 0, 0, 0xA5, 0, 0, 0},
         {rows({}), rows({4}), 1}},
        {"a text that is no number counts as 0 and still sends",
         {type(1, "ff")},
         type(1, "x1"),
         {"00", "x1", "00", "00", "00", "00", "00", "00"},
         zeroRows,
         {rows({}), rows({1}), 1}},
        {"a text of the same value sends and lights nothing new",
         {},
         type(0, "0"),
         {"0", "00", "00", "00", "00", "00", "00", "00"},
         zeroRows,
         {rows({}), rows({}), 1}},
        {"an empty text counts as 0",
         {type(5, "7")},
         type(5, ""),
         {"00", "00", "00", "00", "00", "", "00", "00"},
         zeroRows,
         {rows({}), rows({5}), 1}},
        {"the text it already holds changes nothing and sends nothing",
         {type(3, "1f")},
         type(3, "1f"),
         {"00", "00", "00", "1f", "00", "00", "00", "00"},
         {0, 0, 0, 0x1F, 0, 0, 0, 0},
         {rows({}), rows({}), 0}},
        {"Set All rewrites the rows that had an LED change and sends once",
         {type(1, "ff"), type(2, "0")},
         setAll,
         {"FF", "ff", "FF", "FF", "FF", "FF", "FF", "FF"},
         fullRows,
         {rows({0, 2, 3, 4, 5, 6, 7}), rows({0, 2, 3, 4, 5, 6, 7}), 1}},
        {"Set All with every LED lit already still sends once",
         {setAll},
         setAll,
         allFF,
         fullRows,
         {rows({}), rows({}), 1}},
        {"Clear All keeps the texts of rows already out",
         {type(2, "0"), type(5, ""), toggle(0, 1)},
         clearAll,
         {"00", "00", "0", "00", "00", "", "00", "00"},
         zeroRows,
         {rows({0}), rows({0}), 1}},
        {"Clear All on a clear grid still sends once", {}, clearAll, kZeros, zeroRows, {rows({}), rows({}), 1}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Name);
        editor::Pattern p;
        // The changes these steps return are dropped; only the tested operation's change is
        // compared.
        for (const Step& step : c.Before)
            step(p);
        const editor::PatternChange change = c.Operation(p);
        CHECK(TextsOf(p) == c.TextsAfter);
        CHECK(RowsOf(p) == c.RowsAfter);
        CHECK(change.Texts.to_ulong() == c.Change.Texts.to_ulong());
        CHECK(change.Leds.to_ulong() == c.Change.Leds.to_ulong());
        CHECK(change.Sends == c.Change.Sends);
        // Column col is bit col of the row's value, so a row of 0xA4 must have exactly columns 2,
        // 5 and 7 lit.
        for (int r = 0; r < 8; ++r)
            for (int col = 0; col < 8; ++col)
                CHECK(p.Lit(r, col) == bool((c.RowsAfter[std::size_t(r)] >> col) & 1));
        // Only the rows travel: the report's other bytes stay as they were.
        CHECK(p.Report()[0] == 0);
        CHECK(p.Report()[9] == 0);
    }
}

TEST_CASE("a load shows the rows read in two digits, keeps the whole report and sends nothing")
{
    editor::Pattern p;
    // Row 3 starts with another value than the one read, and row 0 with the same value spelled
    // differently, so the load has to tell a changed LED from a changed text.
    p.SetRowText(3, "a5");
    p.SetRowText(0, "1");
    device::LedReport read = ReadReport(0x07, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
    // The rows fill bytes 1 to 8. Byte 9 is the first one after them and byte 63 the last of the
    // report; neither shows on the grid, yet both must survive the load.
    read[9] = 0x5A;
    read[63] = 0xC3;
    const editor::PatternChange change = p.Load(read, 64);
    CHECK(TextsOf(p) == Texts{"01", "02", "04", "08", "10", "20", "40", "80"});
    CHECK(p.Report() == read);
    CHECK(change.Sends == 0);
    // Row 0 held 1 already, typed as "1": its LEDs stay, its text becomes "01".
    CHECK(change.Texts.to_ulong() == 0xFFu);
    // Rows 1 to 6 of the other texts were "00" or "a5" and row 7 was "00"; all of them get a new
    // value, so every bit but bit 0 is set.
    CHECK(change.Leds.to_ulong() == 0b11111110u);

    // A row whose text is its value in other letters is written in upper case.
    p.SetRowText(4, "ab");
    // The 9 covers the report ID and the eight rows. Row 4 holds 0xAB before and after, so its
    // LEDs stay as they are, and the text is still reported as changed because "ab" becomes "AB".
    CHECK(p.Load(ReadReport(0, {0, 0, 0, 0, 0xAB}), 9).Texts.test(4));
    CHECK(p.RowText(4) == "AB");
}

TEST_CASE("a load of nothing changes nothing")
{
    editor::Pattern p;
    p.SetRowText(6, "4");
    const device::LedReport before = p.Report();
    // The buffer holds lit rows, but the length of 0 says that none of it was read, so its
    // contents must not reach the pattern.
    const editor::PatternChange change = p.Load(ReadReport(0x01, {0xFF, 0xFF}), 0);
    // A default change names no rows and asks for no send.
    CHECK(change == editor::PatternChange{});
    CHECK(p.Report() == before);
    CHECK(p.RowText(6) == "4");
}
