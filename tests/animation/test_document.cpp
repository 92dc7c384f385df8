// The animation document: what each operation does to the frames and the
// current frame, that undo gives back exactly what was before and redo what
// was after, on the first, a middle and the last frame and in a document of
// one frame; how steps are counted, and what "modified" means.

#include "animation/document.h"

#include <doctest/doctest.h>

#include <functional>
#include <string>
#include <vector>

using namespace animation;
using std::chrono::milliseconds;

namespace {

const Frame kA{{0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18}, std::nullopt};
const Frame kB{{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, milliseconds(250)};
const Frame kC{{0x0F, 0x01, 0x07, 0x01, 0x00, 0x00, 0x00, 0x80}, milliseconds(40)};
const Frame kBlank{};

struct State {
    std::vector<Frame> Frames;
    std::size_t Current = 0;
    bool operator==(const State&) const = default;
};

State Of(const Document& document) { return {document.Frames(), document.Current()}; }

Document At(std::vector<Frame> frames, std::size_t current)
{
    Document document(std::move(frames));
    document.GoTo(current);
    return document;
}

MatrixRows WithRow(MatrixRows rows, int row, std::uint8_t value)
{
    rows[static_cast<std::size_t>(row)] = value;
    return rows;
}

using Operation = std::function<bool(Document&)>;

} // namespace

TEST_CASE("each operation on the middle of three frames, and undo and redo of it everywhere")
{
    const MatrixRows allLit{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const struct {
        const char* Name;
        Operation Run;
        State After; // from [A, B, C] with B current
    } cases[] = {
        {"toggle an LED",
         [](Document& d) { return d.EditCurrent(FormEdit::ToggleLed, 0, WithRow(d.CurrentFrame().Rows, 0, 0x03)); },
         {{kA, {WithRow(kB.Rows, 0, 0x03), kB.Hold}, kC}, 1}},
        {"type a row",
         [](Document& d) { return d.EditCurrent(FormEdit::TypeRow, 5, WithRow(d.CurrentFrame().Rows, 5, 0x3C)); },
         {{kA, {WithRow(kB.Rows, 5, 0x3C), kB.Hold}, kC}, 1}},
        {"set all",
         [&](Document& d) { return d.EditCurrent(FormEdit::SetAll, -1, allLit); },
         {{kA, {allLit, kB.Hold}, kC}, 1}},
        {"clear all",
         [](Document& d) { return d.EditCurrent(FormEdit::ClearAll, -1, MatrixRows{}); },
         {{kA, {MatrixRows{}, kB.Hold}, kC}, 1}},
        {"load what was read",
         [](Document& d) { return d.EditCurrent(FormEdit::Load, -1, kC.Rows); },
         {{kA, {kC.Rows, kB.Hold}, kC}, 1}},
        {"invert the frame",
         [](Document& d) { return d.Apply(Transform::Invert, Scope::CurrentFrame); },
         {{kA, {Transformed(kB.Rows, Transform::Invert), kB.Hold}, kC}, 1}},
        {"shift every frame left",
         [](Document& d) { return d.Apply(Transform::ShiftLeft, Scope::EveryFrame); },
         {{{Transformed(kA.Rows, Transform::ShiftLeft), kA.Hold},
           {Transformed(kB.Rows, Transform::ShiftLeft), kB.Hold},
           {Transformed(kC.Rows, Transform::ShiftLeft), kC.Hold}},
          1}},
        {"rotate every frame",
         [](Document& d) { return d.Apply(Transform::RotateRight, Scope::EveryFrame); },
         {{{Transformed(kA.Rows, Transform::RotateRight), kA.Hold},
           {Transformed(kB.Rows, Transform::RotateRight), kB.Hold},
           {Transformed(kC.Rows, Transform::RotateRight), kC.Hold}},
          1}},
        {"insert a blank frame",
         [](Document& d) {
             d.InsertBlank();
             return true;
         },
         {{kA, kB, kBlank, kC}, 2}},
        {"duplicate",
         [](Document& d) {
             d.Duplicate();
             return true;
         },
         {{kA, kB, kB, kC}, 2}},
        {"delete", [](Document& d) { return d.Delete(); }, {{kA, kC}, 1}},
        {"move earlier", [](Document& d) { return d.MoveEarlier(); }, {{kB, kA, kC}, 0}},
        {"move later", [](Document& d) { return d.MoveLater(); }, {{kA, kC, kB}, 2}},
        {"drag the first after the last", [](Document& d) { return d.Move(0, 2); }, {{kB, kC, kA}, 2}},
        {"set a hold",
         [](Document& d) { return d.SetHold(milliseconds(900)); },
         {{kA, {kB.Rows, milliseconds(900)}, kC}, 1}},
        {"clear the hold", [](Document& d) { return d.SetHold(std::nullopt); }, {{kA, {kB.Rows, std::nullopt}, kC}, 1}},
        {"paste one frame", [](Document& d) { return d.Replace(d.Current(), kC); }, {{kA, kC, kC}, 1}},
        {"paste frames after",
         [](Document& d) {
             return d.Insert(d.Current() + 1, {kC, kA});
         },
         {{kA, kB, kC, kA, kC}, 2}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Name);
        Document middle = At({kA, kB, kC}, 1);
        REQUIRE(c.Run(middle));
        CHECK(Of(middle) == c.After);

        // The same operation wherever it is done: undo gives back exactly
        // the before, redo the after, and neither is an edit of its own.
        const struct {
            const char* Where;
            std::vector<Frame> Frames;
            std::size_t Current;
        } places[] = {
            {"first", {kA, kB, kC}, 0}, {"middle", {kA, kB, kC}, 1}, {"last", {kA, kB, kC}, 2}, {"only", {kB}, 0}};
        for (const auto& place : places) {
            CAPTURE(place.Where);
            Document document = At(place.Frames, place.Current);
            const State before = Of(document);
            CHECK_FALSE(document.Modified());
            if (!c.Run(document)) {
                // Nothing to do here (no frame before the first): no step.
                CHECK(Of(document) == before);
                CHECK_FALSE(document.CanUndo());
                continue;
            }
            const State after = Of(document);
            CHECK(after != before);
            CHECK(document.Modified());
            REQUIRE(document.Undo());
            CHECK(Of(document) == before);
            CHECK_FALSE(document.Modified());
            CHECK_FALSE(document.CanUndo());
            REQUIRE(document.Redo());
            CHECK(Of(document) == after);
            CHECK(document.Modified());
            CHECK_FALSE(document.CanRedo());
        }
    }
}

TEST_CASE("a user's steps: typing merges, going to a frame is none, a new edit drops the redo")
{
    Document document({kA, kB});
    // "3", then "3C" in row 2 of frame 0: one step.
    REQUIRE(document.EditCurrent(FormEdit::TypeRow, 2, WithRow(kA.Rows, 2, 0x03)));
    REQUIRE(document.EditCurrent(FormEdit::TypeRow, 2, WithRow(kA.Rows, 2, 0x3C)));
    // Then row 3: a step of its own.
    REQUIRE(document.EditCurrent(FormEdit::TypeRow, 3, WithRow(WithRow(kA.Rows, 2, 0x3C), 3, 0x00)));
    // A value typed that is already there is no step.
    CHECK_FALSE(document.EditCurrent(FormEdit::TypeRow, 3, document.CurrentFrame().Rows));

    // Going to another frame and back changes nothing that undo counts.
    CHECK(document.GoTo(1));
    CHECK_FALSE(document.GoTo(1));
    CHECK_FALSE(document.GoTo(2));
    CHECK(document.Current() == 1);

    // Undo brings back the frame the step was made on.
    REQUIRE(document.Undo());
    CHECK(document.Current() == 0);
    CHECK(document.CurrentFrame().Rows == WithRow(kA.Rows, 2, 0x3C));
    REQUIRE(document.Undo());
    CHECK(document.CurrentFrame() == kA);
    CHECK_FALSE(document.CanUndo());

    // A click after an undo: what was undone cannot be redone.
    REQUIRE(document.Redo());
    REQUIRE(document.EditCurrent(FormEdit::ToggleLed, 7, WithRow(document.CurrentFrame().Rows, 7, 0x19)));
    CHECK_FALSE(document.CanRedo());

    // A click between two keys in the same field ends the typing's step.
    Document typed;
    REQUIRE(typed.EditCurrent(FormEdit::TypeRow, 0, WithRow({}, 0, 0x01)));
    REQUIRE(typed.EditCurrent(FormEdit::ToggleLed, 1, WithRow(WithRow({}, 0, 0x01), 1, 0x01)));
    REQUIRE(typed.EditCurrent(FormEdit::TypeRow, 0, WithRow(WithRow({}, 0, 0x11), 1, 0x01)));
    REQUIRE(typed.Undo());
    REQUIRE(typed.Undo());
    REQUIRE(typed.Undo());
    CHECK(typed.CurrentFrame() == kBlank);
}

TEST_CASE("a document always has a frame, and is modified only by what differs from the saved")
{
    Document none{std::vector<Frame>{}};
    CHECK(none.Count() == 1);
    CHECK(none.CurrentFrame() == kBlank);

    // Deleting the only frame clears it; a blank one has nothing to delete.
    Document only({kB});
    REQUIRE(only.Delete());
    CHECK(Of(only) == State{{kBlank}, 0});
    CHECK_FALSE(only.Delete());

    // Deleting the last of several makes the one before it current.
    Document three = At({kA, kB, kC}, 2);
    REQUIRE(three.Delete());
    CHECK(Of(three) == State{{kA, kB}, 1});

    // Saved, then undone: modified; redone to the saved state: not.
    Document document({kA});
    REQUIRE(document.SetHold(milliseconds(500)));
    document.MarkSaved();
    CHECK_FALSE(document.Modified());
    REQUIRE(document.Undo());
    CHECK(document.Modified());
    REQUIRE(document.Redo());
    CHECK_FALSE(document.Modified());
    // Typing merged into a step after the save still counts as a change.
    REQUIRE(document.EditCurrent(FormEdit::TypeRow, 0, WithRow(kA.Rows, 0, 0x01)));
    document.MarkSaved();
    REQUIRE(document.EditCurrent(FormEdit::TypeRow, 0, WithRow(kA.Rows, 0, 0x1F)));
    CHECK(document.Modified());

    // What cannot move or change is no step.
    Document pair({kA, kB});
    CHECK_FALSE(pair.MoveEarlier());
    CHECK_FALSE(pair.Move(0, 2));
    CHECK_FALSE(pair.Move(1, 1));
    CHECK_FALSE(pair.SetHold(std::nullopt));
    CHECK_FALSE(pair.Insert(5, {kC}));
    CHECK_FALSE(pair.Insert(0, {}));
    CHECK_FALSE(Document({kBlank}).Apply(Transform::ShiftUp, Scope::EveryFrame));
    CHECK_FALSE(pair.CanUndo());
    CHECK_FALSE(pair.Modified());
}

TEST_CASE("the history keeps within its bound and undoes what it kept")
{
    // Steps on a long animation: a lossy shift of every frame keeps one byte
    // a frame, so even 100,000 frames can be shifted and shifted back.
    std::vector<Frame> frames(100'000, kC);
    Document document(frames);
    REQUIRE(document.Apply(Transform::ShiftDown, Scope::EveryFrame));
    REQUIRE(document.Apply(Transform::ShiftRight, Scope::EveryFrame));
    CHECK(document.HistoryBytes() <= Document::kHistoryBytes);
    REQUIRE(document.Undo());
    REQUIRE(document.Undo());
    CHECK(document.Frames() == frames);

    // Many small steps: the oldest go, the newest stay undoable.
    Document clicked;
    for (int i = 0; i < 200'000; ++i)
        REQUIRE(clicked.EditCurrent(FormEdit::ToggleLed, i % 8,
                                    WithRow(clicked.CurrentFrame().Rows, i % 8,
                                            static_cast<std::uint8_t>(clicked.CurrentFrame().Rows[i % 8] ^ 1))));
    CHECK(clicked.HistoryBytes() <= Document::kHistoryBytes);
    int undone = 0;
    while (clicked.Undo())
        ++undone;
    CHECK(undone > 1000);
    CHECK(undone < 200'000);
}
