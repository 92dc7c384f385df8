// The form's handlers over controls in memory and the in-memory backend:
// the three mirrors kept in step, the sends each change makes, and Read.

#include "fake_controls.h"
#include "manual_event_loop.h"

#include "leds.h"
#include "memory_hid_backend.h"

#include <doctest/doctest.h>

using Bytes = std::vector<std::uint8_t>;
using Reports = std::vector<Bytes>;

namespace {

// Row r goes to byte r + 1 and byte 0, the report ID, stays 0, so Report({0, 0, 0x08}) is nine
// bytes with 0x08 at index 3. Rows left out are 0, and at() throws if more rows are given than the
// length can hold.
Bytes Report(std::initializer_list<std::uint8_t> rows, std::size_t length = 9)
{
    Bytes report(length, 0);
    std::size_t i = 1;
    for (std::uint8_t row : rows)
        report.at(i++) = row;
    return report;
}

// The form with a matrix of each given output length, the first scan run.
struct Form {
    // The body runs after Leds has been built, so the form is already in place when the devices
    // are plugged, and RunPending then lets it find them. Devices keeps the order of
    // outputLengths, which is what the index passed to SentTo means.
    explicit Form(std::initializer_list<std::uint16_t> outputLengths = {9})
    {
        for (std::uint16_t length : outputLengths)
            Devices.push_back(Backend->Plug(0x07C0, 0x0140, hid::MemoryHidBackend::Collection(0x80, 9, length)));
        Backend->Plug(0x07C1, 0x0140, hid::MemoryHidBackend::Collection(0x80, 9, 9)); // not a matrix
        Loop.RunPending();
    }

    // The grid is indexed column first, then row. The downcast holds because the form gets its
    // controls from FakeControls.
    FakeLedButton& Led(int c, int r) { return *static_cast<FakeLedButton*>(Leds.Buttons[c][r]); }
    FakeRowField& Field(int r) { return *static_cast<FakeRowField*>(Leds.Edits[r]); }
    Reports SentTo(int device) const { return Backend->WritesTo(Devices.at(static_cast<std::size_t>(device))); }
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (int r = 0; r < 8; ++r)
            texts.push_back(Field(r).Text());
        return texts;
    }
    // Reads the row back from the LEDs themselves, not from the field or the report: column c
    // gives bit c, so 0xA5 means that columns 0, 2, 5 and 7 are down.
    int LitRow(int r)
    {
        int v = 0;
        for (int c = 0; c < 8; ++c)
            v |= Led(c, r).Down() << c;
        return v;
    }

    // The order of these members matters. Leds is built from all the others but Devices, so it
    // comes last, and it is destroyed first, while the loop and the controls it was given still
    // exist.
    ManualEventLoop Loop;
    FakeControls Controls;
    // Ownership goes to the unique_ptr handed to Leds below. This pointer is just the test's view
    // of the backend and must not be deleted here.
    hid::MemoryHidBackend* Backend = new hid::MemoryHidBackend(Loop);
    std::vector<std::string> Devices;
    TLEDs Leds{Controls.Description(), Controls, std::unique_ptr<hid::HidBackend>(Backend), Loop};
};

} // namespace

TEST_CASE("FormCreate lays out the grid and the fields, and start-up sends nothing")
{
    Form f;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            CAPTURE(r);
            CAPTURE(c);
            const TRect b = f.Led(c, r).Bounds();
            CHECK(b.Left == 8 + 23 * c);
            CHECK(b.Top == 8 + 22 * r);
            // The tag packs the position into one number: column 3 of row 2 is 19.
            CHECK(f.Led(c, r).Tag == r * 8 + c);
            // Row 0 has groups 1 to 8 and the other rows 18 to 73, so no two LEDs share a group
            // and pressing one cannot release another.
            CHECK(f.Led(c, r).GroupIndex == (r == 0 ? c + 1 : r * 8 + c + 10));
            CHECK_FALSE(f.Led(c, r).Down());
            CHECK(f.Led(c, r).Name == "Row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1));
        }
        const TRect b = f.Field(r).Bounds();
        CHECK(b.Left == 204);
        CHECK(b.Top == 8 + 22 * r);
        CHECK(b.Width == 22);
        CHECK(f.Field(r).Tag == r);
        CHECK(f.Field(r).MaxLength() == 2);
        CHECK(f.Controls.TabOrder.at(static_cast<std::size_t>(r)) == &f.Field(r));
    }
    // The first LED and the first field are the very objects the controls supplied, compared by
    // address, not copies of them.
    CHECK(f.Leds.Buttons[0][0] == &f.Controls.Template);
    CHECK(f.Leds.Edits[0] == f.Controls.Field);
    CHECK(f.Texts() == std::vector<std::string>(8, "00"));
    CHECK(f.Leds.OutReport == TLedReport{});
    CHECK(f.Leds.InReport == TLedReport{});
    CHECK_FALSE(f.Leds.Updating);
    CHECK_FALSE(f.Leds.RowApplying);
    CHECK(f.Backend->Writes().empty());
    CHECK(f.Backend->Reads(f.Devices[0]) == 0);
}

TEST_CASE("assistive technology reads the form row by row, then the push buttons")
{
    Form f;
    const std::string meaning = "The row's value in hexadecimal, bit 0 the leftmost LED";
    std::vector<std::string> expected, read;
    for (int r = 1; r <= 8; ++r) {
        for (int c = 1; c <= 8; ++c)
            expected.push_back("Row " + std::to_string(r) + ", column " + std::to_string(c));
        expected.push_back("Row " + std::to_string(r) + " value: " + meaning);
    }
    for (const char* caption : {"Clear All", "Set All", "Read"})
        expected.push_back(caption);
    // Push buttons are told apart by address, and the caption comes from this table.
    const std::pair<const FakePushButton*, const char*> captions[] = {
        {&f.Controls.ClearAll, "Clear All"}, {&f.Controls.SetAll, "Set All"}, {&f.Controls.Read, "Read"}};
    // A push button that is not in the table would add nothing to the list, which then comes out
    // short and fails the comparison.
    for (const TLEDs::TReadingItem& item : f.Leds.ReadingOrder()) {
        if (auto* led = std::get_if<TLedButtonControl*>(&item))
            read.push_back(static_cast<FakeLedButton*>(*led)->Name);
        else if (auto* field = std::get_if<TRowFieldControl*>(&item))
            read.push_back(static_cast<FakeRowField*>(*field)->Name + ": " +
                           static_cast<FakeRowField*>(*field)->Description);
        else
            for (auto [button, caption] : captions)
                if (button == std::get<TPushButtonControl*>(item))
                    read.push_back(caption);
    }
    CHECK(read == expected);
}

TEST_CASE("an LED click updates its row's field and sends the report twice to every matrix")
{
    Form f({9, 17});
    f.Led(3, 2).Click();
    CHECK(f.Field(2).Text() == "08");
    CHECK(f.Leds.OutReport[3] == 0x08);
    // Column 3 is bit 3, 0x08, and row 2 is byte 3 of the report. The second matrix below gets the
    // same pattern padded to its own 17 bytes.
    CHECK(f.SentTo(0) == Reports(2, Report({0, 0, 0x08})));
    CHECK(f.SentTo(1) == Reports(2, Report({0, 0, 0x08}, 17)));
    CHECK(f.Backend->Writes().size() == 4); // the other vendor's device gets nothing
    CHECK_FALSE(f.Leds.RowApplying);

    f.Led(3, 2).Click(); // a double click is two clicks: back as it was, four sends in all
    CHECK(f.Field(2).Text() == "00");
    CHECK(f.SentTo(0).size() == 4);
}

TEST_CASE("typing into a field sets its row's LEDs and sends once per change of the text")
{
    Form f;
    // The text is parsed after each change: "a" is 0x0A and "a5" is 0xA5. That makes one report
    // per change, where an LED click makes two.
    f.Field(4).Type("a");
    f.Field(4).Type("a5");
    CHECK(f.LitRow(4) == 0xA5);
    CHECK(f.Field(4).Text() == "a5"); // the text keeps what was typed
    CHECK(f.SentTo(0) == Reports{Report({0, 0, 0, 0, 0x0A}), Report({0, 0, 0, 0, 0xA5})});
    // The field holds two characters, so the third is refused and no report follows.
    CHECK_FALSE(f.Field(4).Type("a5f"));
    CHECK(f.SentTo(0).size() == 2);

    // Column 0 is bit 0, so 0xA5 becomes 0xA4. The click rewrites the text, now in upper case.
    f.Led(0, 4).Click(); // the other bits come from the field
    CHECK(f.Field(4).Text() == "A4");

    f.Field(6).Type("zz"); // not hexadecimal: counts as 0, stays as typed
    f.Led(3, 6).Click();
    CHECK(f.Field(6).Text() == "08");
}

TEST_CASE("Set All and Clear All change the grid under one send")
{
    Form f;
    // Row 1 already stands for 0xFF, so Set All leaves its lower-case text alone, while the "0" of
    // row 2 has to change. A field is rewritten when its value differs, not when its spelling
    // does.
    f.Field(1).Type("ff");
    f.Field(2).Type("0");
    f.Backend->ClearWrites();
    f.Controls.SetAll.Click();
    CHECK(f.Texts() == std::vector<std::string>{"FF", "ff", "FF", "FF", "FF", "FF", "FF", "FF"});
    CHECK(f.SentTo(0) == Reports{Report({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})});

    f.Controls.ClearAll.Click();
    // "0" and the empty text both count as 0 and so survive Clear All as typed. Row 0 holds "02"
    // after the click and does become "00".
    f.Field(2).Type("0");
    f.Field(5).Type("");
    f.Led(1, 0).Click();
    f.Backend->ClearWrites();
    f.Controls.ClearAll.Click();
    CHECK(f.Texts() == std::vector<std::string>{"00", "00", "0", "00", "00", "", "00", "00"});
    CHECK(f.SentTo(0) == Reports{Report({})});
    CHECK_FALSE(f.Leds.Updating);
}

TEST_CASE("Read loads the grid from the first matrix only and sends nothing")
{
    Form f({9, 9});
    // Row r has just bit r set, so swapped rows or mirrored bits would show.
    Bytes report = Report({0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
    // A report ID other than 0 shows that Read keeps byte 0 as it came, and that the next send
    // does not carry it along.
    report[0] = 0x07;
    f.Backend->QueueInputReport(f.Devices[0], report);
    // The second matrix has a report waiting too, so the zero read count below is not for want of
    // data.
    f.Backend->QueueInputReport(f.Devices[1], Report({0xFF}));
    f.Field(3).Type("a5");
    f.Backend->ClearWrites();

    f.Controls.Read.Click();
    CHECK(f.Leds.BytesRead == 9);
    CHECK(f.Texts() == std::vector<std::string>{"01", "02", "04", "08", "10", "20", "40", "80"});
    for (int r = 0; r < 8; ++r)
        CHECK(f.LitRow(r) == 1 << r);
    CHECK(std::equal(report.begin(), report.end(), f.Leds.OutReport.begin()));
    CHECK(f.Backend->Writes().empty());
    CHECK(f.Backend->Reads(f.Devices[1]) == 0);

    // The next change sends the loaded pattern, with the report ID back to 0.
    f.Led(1, 0).Click();
    // The click adds bit 1 to the 0x01 loaded in row 0, giving 0x03; the other rows go out as they
    // were read.
    Bytes expected = Report({0x03, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
    CHECK(f.SentTo(0) == Reports(2, expected));
}

TEST_CASE("a read asks for the device's whole input report and keeps at most 64 bytes")
{
    const struct {
        const char* Name;
        std::uint16_t InputLength;
        std::size_t Delivered;
        std::uint32_t Kept;
    } cases[] = {
        {"9-byte report", 9, 9, 9},
        {"short report", 9, 4, 4},
        {"100-byte report", 100, 100, 64},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Name);
        // No matrix at the start: the one plugged next is then the first, and the loop must run
        // again before the form knows it.
        Form f({});
        const std::string matrix = f.Backend->Plug(0x07C0, 0x0141, hid::MemoryHidBackend::Collection(0x80, c.InputLength, 9));
        f.Loop.RunPending();
        f.Backend->QueueInputReport(matrix, Bytes(c.Delivered, 0x01));
        f.Controls.Read.Click();
        CHECK(f.Backend->LastReadLength() == c.InputLength);
        CHECK(f.Leds.BytesRead == c.Kept);
        // Rows past the report load as 0.
        CHECK(f.Leds.OutReport[8] == (c.Kept > 8 ? 0x01 : 0x00));
    }
}

TEST_CASE("a matrix that declares more than 64 output bytes gets its whole report, zeros past the 64")
{
    Form f({100});
    f.Led(0, 0).Click();
    REQUIRE(f.SentTo(0).size() == 2);
    // The form's own report ends at 64 bytes, so bytes 64 to 99 have no source there and must go
    // out as 0.
    Bytes expected(100, 0);
    expected[1] = 0x01;
    CHECK(f.SentTo(0)[0] == expected);
}
