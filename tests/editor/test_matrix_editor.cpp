// The editor over the in-memory backend: what each operation sends to every
// matrix and how often, what the view is told, and Read.

#include "tests/editor/matrix_editor_fixture.h"
#include "tests/support/led_reports.h"

#include "device/memory_hid_backend.h"
#include "device/led_matrix.h"

#include <doctest/doctest.h>

#include <algorithm>

// Drives the editor through its operations and compares the bytes each emulated device received,
// the texts and LEDs shown, and what the view was told. An operation changes the shown pattern
// first, and the report sent to every matrix is made from it. How often a report goes out is part
// of what is checked: twice for a click, once for a changed text, Set All or Clear All, and not at
// all for Read. Devices are known only after the loop has run its pending work, and recorded
// writes are cleared midway so that later checks count their own sends.
TEST_CASE("the editor starts its device list from the loop and sends nothing at start-up")
{
    ManualEventLoop loop;
    // The editor takes ownership below; this pointer stays for plugging and inspecting, and is
    // valid only as long as the editor lives.
    auto* backend = new device::MemoryHidBackend(loop);
    const std::string matrix =
        backend->Plug(device::kLedMatrix.VendorId, 0x0140, device::MemoryHidBackend::Collection(0x80, 9, 9));
    editor::MatrixEditor edit(std::unique_ptr<device::HidBackend>(backend), loop);
    // Construction alone must not start the list; that waits for the loop's first run.
    CHECK_FALSE(edit.Link().Devices().Started());
    loop.RunPending();
    CHECK(edit.Link().Devices().Started());
    CHECK(edit.Link().Devices().Count() == 1);
    CHECK(edit.Shown().Report() == device::LedReport{});
    CHECK(edit.LastReadBytes() == 0);
    CHECK(backend->Writes().empty());
    CHECK(backend->Reads(matrix) == 0);
}

TEST_CASE("an LED click updates its row's field and sends the report twice to every matrix")
{
    Editor e({9, 17});
    e.Edit.ToggleLed(2, 3);
    CHECK(e.Texts()[2] == "08");
    // Byte 0 is the report ID, so row r is byte r + 1: row 2 is byte 3, and column 3 is 1 << 3 =
    // 0x08.
    CHECK(e.Edit.Shown().Report()[3] == 0x08);
    CHECK(e.SentTo(0) == Reports(2, ReportBytes({0, 0, 0x08})));
    CHECK(e.SentTo(1) == Reports(2, ReportBytes({0, 0, 0x08}, 17)));
    CHECK(e.Backend->Writes().size() == 4); // the other vendor's device gets nothing
    REQUIRE(e.Told.size() == 1);
    // Two sends per matrix, yet one change told, and it marks the text of row 2 alone.
    CHECK(e.Told[0].Texts.to_ulong() == 1u << 2);
    // The count of writes taken inside the callback: 0 means the view heard of the change before
    // the first send.
    CHECK(e.WritesWhenTold == std::vector<std::size_t>{0});

    e.Edit.ToggleLed(2, 3); // a double click is two clicks: back as it was, four sends in all
    CHECK(e.Texts()[2] == "00");
    CHECK(e.SentTo(0).size() == 4);
}

TEST_CASE("typing into a field sets its row's LEDs and sends once per change of the text")
{
    Editor e;
    e.Edit.SetRowText(4, "a");
    e.Edit.SetRowText(4, "a5");
    CHECK(e.LitRow(4) == 0xA5);
    CHECK(e.Texts()[4] == "a5"); // the text keeps what was typed
    CHECK(e.SentTo(0) == Reports{ReportBytes({0, 0, 0, 0, 0x0A}), ReportBytes({0, 0, 0, 0, 0xA5})});
    e.Edit.SetRowText(4, "a5"); // no change of the text
    CHECK(e.SentTo(0).size() == 2);

    // 0xA5 with bit 0 flipped is 0xA4, and the click writes the text anew in upper case.
    e.Edit.ToggleLed(4, 0); // the other bits come from the field
    CHECK(e.Texts()[4] == "A4");

    e.Edit.SetRowText(6, "zz"); // not hexadecimal: counts as 0, stays as typed
    e.Edit.ToggleLed(6, 3);
    CHECK(e.Texts()[6] == "08");
}

TEST_CASE("Set All and Clear All change the grid under one send")
{
    Editor e;
    e.Edit.SetRowText(1, "ff");
    e.Edit.SetRowText(2, "0");
    e.Backend->ClearWrites();
    e.Edit.SetAll();
    // Row 1 was already worth 0xFF, so its "ff" stays as typed; row 2's "0" had to change and is
    // rewritten.
    CHECK(e.Texts() == std::vector<std::string>{"FF", "ff", "FF", "FF", "FF", "FF", "FF", "FF"});
    CHECK(e.SentTo(0) == Reports{ReportBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})});

    e.Edit.ClearAll();
    // Two other spellings of 0, which Clear All must leave alone, while the click makes row 0
    // "02", which it must rewrite.
    e.Edit.SetRowText(2, "0");
    e.Edit.SetRowText(5, "");
    e.Edit.ToggleLed(0, 1);
    e.Backend->ClearWrites();
    e.Edit.ClearAll();
    CHECK(e.Texts() == std::vector<std::string>{"00", "00", "0", "00", "00", "", "00", "00"});
    CHECK(e.SentTo(0) == Reports{ReportBytes({})});
    e.Edit.ClearAll(); // nothing changes, and still one send
    CHECK(e.SentTo(0).size() == 2);
}

TEST_CASE("Read loads the grid from the first matrix only and sends nothing")
{
    Editor e({9, 9});
    Bytes report = ReportBytes({0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
    // A first byte other than 0 shows that the loaded report keeps it, while the next send still
    // starts with 0.
    report[0] = 0x07;
    e.Backend->QueueInputReport(e.Devices[0], report);
    e.Backend->QueueInputReport(e.Devices[1], ReportBytes({0xFF}));
    // Typed before the read so that the loaded 0x08 has to replace both the text and the LEDs of
    // row 3.
    e.Edit.SetRowText(3, "a5");
    e.Backend->ClearWrites();

    e.Edit.Read();
    CHECK(e.Edit.LastReadBytes() == 9);
    CHECK(e.Texts() == std::vector<std::string>{"01", "02", "04", "08", "10", "20", "40", "80"});
    for (int r = 0; r < 8; ++r)
        CHECK(e.LitRow(r) == 1 << r);
    CHECK(std::equal(report.begin(), report.end(), e.Edit.Shown().Report().begin()));
    CHECK(e.Backend->Writes().empty());
    CHECK(e.Backend->Reads(e.Devices[1]) == 0);

    // The next change sends the loaded pattern, with the collection's report ID (0).
    e.Edit.ToggleLed(0, 1);
    Bytes expected = ReportBytes({0x03, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
    CHECK(e.SentTo(0) == Reports(2, expected));
}

TEST_CASE("a read that gets nothing changes nothing")
{
    Editor e;
    // One digit on purpose: a text rewritten from its value would read "04".
    e.Edit.SetRowText(6, "4");
    const device::LedReport before = e.Edit.Shown().Report();
    e.Backend->ClearWrites();
    e.Edit.Read(); // nothing queued: the read times out
    CHECK(e.Edit.LastReadBytes() == 0);
    CHECK(e.Edit.Shown().Report() == before);
    CHECK(e.Texts()[6] == "4");
    CHECK(e.Backend->Writes().empty());
    // The read was tried once, so the unchanged pattern is not due to a read left out.
    CHECK(e.Backend->Reads(e.Devices[0]) == 1);
}

TEST_CASE("a read asks for the device's whole input report and keeps at most 64 bytes")
{
    const struct {
        const char* Name;
        std::uint16_t InputLength;
        std::size_t Delivered;
        std::size_t Kept;
    } cases[] = {
        {"9-byte report", 9, 9, 9},
        {"short report", 9, 4, 4},
        {"100-byte report", 100, 100, 64},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Name);
        // The fixture plugs no matrix here, so the one plugged below is the first and the one Read
        // uses.
        Editor e({});
        const std::string matrix = e.Backend->Plug(device::kLedMatrix.VendorId, 0x0141,
                                                   device::MemoryHidBackend::Collection(0x80, c.InputLength, 9));
        // The fixture's own run came before this matrix was plugged; the loop runs again so that
        // the editor learns of it.
        e.Loop.RunPending();
        e.Backend->QueueInputReport(matrix, Bytes(c.Delivered, 0x01));
        e.Edit.Read();
        CHECK(e.Backend->LastReadLength() == c.InputLength);
        CHECK(e.Edit.LastReadBytes() == c.Kept);
        // Rows past the report load as 0.
        CHECK(e.Edit.Shown().Report()[8] == (c.Kept > 8 ? 0x01 : 0x00));
    }
}

TEST_CASE("a matrix that declares more than 64 output bytes gets its whole report, zeros past the 64")
{
    Editor e({100});
    e.Edit.ToggleLed(0, 0);
    REQUIRE(e.SentTo(0).size() == 2);
    // The length is the one the device declares, not the pattern's: the rows fill bytes 1 to 8,
    // and row 0 with column 0 lit makes byte 1 0x01.
    Bytes expected(100, 0);
    expected[1] = 0x01;
    CHECK(e.SentTo(0)[0] == expected);
}
