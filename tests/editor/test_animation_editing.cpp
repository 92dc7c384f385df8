// The editor over a document: what each operation beside the form sends to
// the matrices, in order, what undo and redo send, that the form's own
// operations keep their send counts and become steps to undo, and a play
// on the loop's clock.

#include "tests/editor/matrix_editor_fixture.h"
#include "tests/support/led_reports.h"

#include <doctest/doctest.h>

#include <functional>

using animation::Frame;
using animation::Scope;
using animation::Transform;
using std::chrono::milliseconds;

namespace {

const Frame kHeart{{0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18}, std::nullopt};
const Frame kDiagonal{{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, milliseconds(250)};
const Frame kCorner{{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, milliseconds(40)};

Bytes Sent(const Frame& frame) { return ReportBytes(frame.Rows); }

} // namespace

TEST_CASE("each operation beside the form sends the frame to show once, when it changes")
{
    const struct {
        const char* Name;
        std::function<void(editor::MatrixEditor&)> Run;
        Reports Sends;
        std::size_t Current;
    } cases[] = {
        {"undo the click", [](editor::MatrixEditor& e) { e.Undo(); }, {Sent(kDiagonal)}, 1},
        {"undo and redo",
         [](editor::MatrixEditor& e) { e.Undo(), e.Redo(); },
         {Sent(kDiagonal), ReportBytes({0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x81})},
         1},
        {"invert the frame",
         [](editor::MatrixEditor& e) { e.Transform(Transform::Invert, Scope::CurrentFrame); },
         {ReportBytes({0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7E})},
         1},
        {"flip every frame",
         [](editor::MatrixEditor& e) { e.Transform(Transform::FlipTopBottom, Scope::EveryFrame); },
         {ReportBytes({0x81, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01})},
         1},
        {"go to the next frame", [](editor::MatrixEditor& e) { e.GoToFrame(2); }, {Sent(kCorner)}, 2},
        {"go to the frame shown", [](editor::MatrixEditor& e) { e.GoToFrame(1); }, {}, 1},
        {"a new blank frame", [](editor::MatrixEditor& e) { e.InsertFrame(); }, {ReportBytes({})}, 2},
        {"duplicate", [](editor::MatrixEditor& e) { e.DuplicateFrame(); }, {}, 2},
        {"delete", [](editor::MatrixEditor& e) { e.DeleteFrame(); }, {Sent(kCorner)}, 1},
        {"move earlier", [](editor::MatrixEditor& e) { e.MoveFrameEarlier(); }, {}, 0},
        {"a hold", [](editor::MatrixEditor& e) { e.SetHold(milliseconds(70)); }, {}, 1},
        {"paste a frame", [](editor::MatrixEditor& e) { e.PasteFrames({kHeart}); }, {Sent(kHeart)}, 1},
        {"paste frames",
         [](editor::MatrixEditor& e) {
             e.PasteFrames({kCorner, kHeart});
         },
         {Sent(kCorner)},
         2},
        {"open", [](editor::MatrixEditor& e) { e.Open(animation::Document({kDiagonal})); }, {Sent(kDiagonal)}, 0},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Name);
        Editor e;
        e.Edit.Open(animation::Document({kHeart, kDiagonal, kCorner}));
        e.Edit.GoToFrame(1);
        e.Edit.ToggleLed(7, 0); // 80 -> 81 on the diagonal
        e.Backend->ClearWrites();
        c.Run(e.Edit);
        CHECK(e.SentTo(0) == c.Sends);
        CHECK(e.Edit.Document().Current() == c.Current);
        // The form shows the current frame.
        CHECK(e.Edit.Shown().Rows() == e.Edit.Document().CurrentFrame().Rows);
    }
}

TEST_CASE("the form's operations keep their sends and each is one step to undo")
{
    Editor e;
    std::size_t documentChanges = 0;
    e.Edit.OnDocumentChange([&] { ++documentChanges; });
    e.Edit.ToggleLed(0, 0);     // 2 sends
    e.Edit.SetRowText(3, "3");  // 1
    e.Edit.SetRowText(3, "3c"); // 1, the same step
    e.Edit.SetAll();            // 1
    e.Edit.SetAll();            // 1, and no step
    CHECK(e.SentTo(0).size() == 6);
    CHECK(e.Texts()[3] == "FF");
    CHECK(documentChanges == 4);
    CHECK(e.Edit.Document().Modified());

    e.Backend->ClearWrites();
    e.Edit.Undo(); // Set All
    CHECK(e.Texts() == std::vector<std::string>{"01", "00", "00", "3C", "00", "00", "00", "00"});
    e.Edit.Undo(); // "3c" in one step
    CHECK(e.Texts()[3] == "00");
    e.Edit.Undo(); // the click
    e.Edit.Undo(); // nothing left: nothing sent
    CHECK(e.SentTo(0) == Reports{ReportBytes({0x01, 0, 0, 0x3C}), ReportBytes({0x01}), ReportBytes({})});
    CHECK_FALSE(e.Edit.Document().Modified());

    // Read loads the frame as a step and sends nothing.
    e.Backend->QueueInputReport(e.Devices[0], ReportBytes({0x42}));
    e.Backend->ClearWrites();
    e.Edit.Read();
    CHECK(e.Edit.Document().CurrentFrame().Rows[0] == 0x42);
    CHECK(e.Backend->Writes().empty());
    e.Edit.Undo();
    CHECK(e.Texts()[0] == "00");
    CHECK(e.SentTo(0) == Reports{ReportBytes({})});
}

TEST_CASE("a play shows each frame on the loop's clock, and an edit or Stop ends it")
{
    Editor e;
    e.Edit.Open(animation::Document({kHeart, kDiagonal, kCorner}));
    std::vector<bool> playing;
    e.Edit.OnDocumentChange([&] { playing.push_back(e.Edit.Playing()); });
    e.Backend->ClearWrites();

    // The heart has no hold of its own (100 ms), the diagonal 250, the corner 40.
    e.Edit.Play(false);
    CHECK(e.Edit.Playing());
    CHECK(e.SentTo(0) == Reports{Sent(kHeart)});
    e.Loop.Advance(milliseconds(99));
    CHECK(e.SentTo(0).size() == 1);
    e.Loop.Advance(milliseconds(1));
    CHECK(e.SentTo(0) == Reports{Sent(kHeart), Sent(kDiagonal)});
    CHECK(e.Edit.Document().Current() == 1);
    CHECK(e.Edit.Shown().Rows() == kDiagonal.Rows);
    e.Loop.Advance(milliseconds(250));
    CHECK(e.SentTo(0) == Reports{Sent(kHeart), Sent(kDiagonal), Sent(kCorner)});
    CHECK(e.Edit.Playing());
    // After the last frame's time the play ends, on the last frame.
    e.Loop.Advance(milliseconds(40));
    CHECK_FALSE(e.Edit.Playing());
    CHECK(e.Edit.Document().Current() == 2);
    CHECK(e.SentTo(0).size() == 3);
    CHECK(e.Loop.PendingTimers() == 0);
    CHECK(playing.back() == false);
    // A play is no edit.
    CHECK_FALSE(e.Edit.Document().Modified());

    // Repeated, from the current frame, until an edit stops it.
    e.Edit.GoToFrame(1);
    e.Backend->ClearWrites();
    e.Edit.Play(true);
    e.Loop.Advance(milliseconds(250 + 40 + 100));
    CHECK(e.SentTo(0) == Reports{Sent(kDiagonal), Sent(kCorner), Sent(kHeart), Sent(kDiagonal)});
    e.Edit.ToggleLed(0, 7);
    CHECK_FALSE(e.Edit.Playing());
    CHECK(e.Loop.PendingTimers() == 0);
    e.Loop.Advance(milliseconds(1000));
    CHECK(e.SentTo(0).size() == 6); // the click's two, nothing more
    CHECK(e.Edit.Document().Current() == 1);

    // Stop leaves the frame shown last.
    e.Edit.Play(true);
    e.Loop.Advance(milliseconds(250));
    e.Edit.Stop();
    CHECK_FALSE(e.Edit.Playing());
    CHECK(e.Edit.Document().Current() == 2);
    CHECK(e.Edit.Shown().Rows() == kCorner.Rows);
}
