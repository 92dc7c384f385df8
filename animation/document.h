#pragma once

#include "animation/frame.h"
#include "animation/transform.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace animation {

// Where a transform applies.
enum class Scope { CurrentFrame, EveryFrame };

// The form's operations as the history counts them: typing into one row's
// field merges with the typing just before it in that row of that frame,
// so that "3C" typed in one field undoes in one step.
enum class FormEdit { ToggleLed, TypeRow, SetAll, ClearAll, Load };

// An animation as an editor holds it: an ordered list of frames, never
// empty, a current frame, and the history of what was done to them, for
// undo and redo. Every edit is one step of the history, as a user counts
// steps; going to another frame is none. Undo and redo bring back the frame
// the step happened on. The history keeps what it needs to undo and redo
// within kHistoryBytes, dropping its oldest steps beyond; a single step
// larger than that cannot be undone. It knows nothing of files or windows.
class Document {
public:
    // One blank frame without a hold of its own, not modified.
    Document();
    // As opened: the frames (one blank frame where there are none), the
    // first one current, not modified.
    explicit Document(std::vector<Frame> frames);

    const std::vector<Frame>& Frames() const { return frames_; }
    std::size_t Count() const { return frames_.size(); }
    std::size_t Current() const { return current_; }
    const Frame& CurrentFrame() const { return frames_[current_]; }

    // The edits: each is one step and returns whether it changed anything
    // (one that changes nothing is no step).
    // The current frame's rows became `rows` by a form operation on `row`
    // (TypeRow) or on the whole frame.
    bool EditCurrent(FormEdit edit, int row, const MatrixRows& rows);
    bool Apply(Transform transform, Scope scope);
    // A blank frame, or a copy of the current one, after the current one,
    // which it becomes.
    void InsertBlank();
    void Duplicate();
    // Deletes the current frame; the frame after it becomes current, or the
    // one before when it was the last. The only frame is cleared instead.
    bool Delete();
    // Moves a frame; the moved frame becomes current.
    bool MoveEarlier();
    bool MoveLater();
    bool Move(std::size_t from, std::size_t to);
    // The current frame's own hold, or none (the play's interval).
    bool SetHold(std::optional<std::chrono::milliseconds> hold);
    // The frame at `index` becomes `frame`.
    bool Replace(std::size_t index, const Frame& frame);
    // `frames` go in before `at` (Count() to append); the first becomes current.
    bool Insert(std::size_t at, std::vector<Frame> frames);

    // Not an edit: no step, and not a change to save.
    bool GoTo(std::size_t index);

    bool CanUndo() const { return applied_ > 0; }
    bool CanRedo() const { return applied_ < steps_.size(); }
    bool Undo();
    bool Redo();

    // Whether the frames differ from what was last saved or opened.
    bool Modified() const { return state_ != saved_; }
    void MarkSaved() { saved_ = state_; }

    // The bound of the history's memory, and what it holds now by its own
    // count, which errs on the high side.
    static constexpr std::size_t kHistoryBytes = 4 * 1024 * 1024;
    std::size_t HistoryBytes() const { return historyBytes_; }

private:
    // A frame as the history keeps it: 12 bytes, a hold of 0 for none.
    struct StoredFrame {
        MatrixRows Rows{};
        std::uint32_t HoldMs = 0;
    };
    struct Step {
        // Swap: frames [At, At + Count) are in the document now, and the
        // OtherCount kept frames (One, or Many when not one) are what stood
        // there on the other side of the step: undo and redo both trade the
        // one for the other. Turn: frames [At, At + Count)
        // were transformed by Applied, each losing Lost[i] (shifts only).
        // Move: the frame at At went to Count.
        enum class Kind : std::uint8_t { Swap, Turn, Move } Type = Kind::Swap;
        bool Typed = false; // a TypeRow edit of row Row, which the next may merge into
        Transform Applied = Transform::Invert;
        std::int8_t Row = -1;
        std::uint32_t At = 0;
        std::uint32_t Count = 0;
        std::uint32_t OtherCount = 0;
        StoredFrame One;
        std::vector<StoredFrame> Many;
        std::vector<std::uint8_t> Lost;

        StoredFrame& Kept(std::size_t k) { return OtherCount == 1 ? One : Many[k]; }
        // The frames on the other side become `frames`.
        void Keep(std::vector<StoredFrame> frames);
        std::uint32_t CurrentBefore = 0, CurrentAfter = 0;
        std::uint64_t StateBefore = 0, StateAfter = 0;
    };

    static StoredFrame Stored(const Frame& frame);
    static Frame Restored(const StoredFrame& frame);
    static std::size_t Bytes(const Step& step);
    static std::size_t StepBytes();

    // Makes `step` the newest, its frames [At, At + Count) already in the
    // document and `current` the frame it leaves current.
    void Record(Step step, std::size_t current);
    // Drops steps until the history is within its bound.
    void Trim();
    // A step of one frame's change: `frame` replaces the frame at `index`.
    bool ReplaceFrame(std::size_t index, const Frame& frame, bool typed, int row);
    void Trade(Step& step);
    // Undoes `step` (or, `forward`, redoes it) as the newest done (undone) step.
    void Take(Step& step, bool forward);
    void MoveFrame(std::size_t from, std::size_t to);

    std::vector<Frame> frames_;
    std::size_t current_ = 0;
    std::deque<Step> steps_;  // oldest first
    std::size_t applied_ = 0; // steps_[0, applied_) are done, the rest undone
    std::size_t historyBytes_ = 0;
    std::uint64_t state_ = 0, saved_ = 0, lastState_ = 0;
};

} // namespace animation
