/*
 * Applies edits to a list of frames and keeps a history that can take them back and repeat them.
 * An edit that makes a step changes the frames first and then hands the step to Record, which
 * drops the undone steps, stamps the new one and trims. Undo and Redo move applied_ and pass the
 * step beside it to Take, which reverses or repeats it by its kind. The byte total must match the
 * sum of Bytes over the kept steps, so code that resizes a kept step subtracts its old size and
 * adds the new one.
 */
#include "animation/document.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace animation {

namespace {

// What a heap block costs beyond what it holds, at most, on the platforms
// built for: the history counts it with each vector it keeps.
constexpr std::size_t kBlockOverhead = 32;

// The steps sit in a deque, which keeps them in blocks of 512 bytes (as
// many whole steps as fit, or one): each step counts its share of a block.
constexpr std::size_t kDequeBlock = 512;

} // namespace

std::size_t Document::StepBytes()
{
    // Rounds the share up: if a Step took 120 bytes, 4 would fit a block, and (512 + 32 + 3) / 4
    // counts 136 for each.
    const std::size_t perBlock = std::max<std::size_t>(1, kDequeBlock / sizeof(Step));
    const std::size_t block = std::max(kDequeBlock, sizeof(Step)) + kBlockOverhead;
    return (block + perBlock - 1) / perBlock;
}

Document::Document() : frames_(1) {}

Document::Document(std::vector<Frame> frames) : frames_(std::move(frames))
{
    // CurrentFrame indexes without a check, so the list must hold at least one frame.
    if (frames_.empty())
        frames_.emplace_back();
}

Document::StoredFrame Document::Stored(const Frame& frame)
{
    return {frame.Rows, frame.Hold ? static_cast<std::uint32_t>(frame.Hold->count()) : 0u};
}

Frame Document::Restored(const StoredFrame& frame)
{
    Frame restored{frame.Rows, std::nullopt};
    if (frame.HoldMs != 0)
        restored.Hold = std::chrono::milliseconds(frame.HoldMs);
    return restored;
}

std::size_t Document::Bytes(const Step& step)
{
    std::size_t bytes = StepBytes();
    // Capacity, not size, is what the vector occupies.
    if (step.Many.capacity() > 0)
        bytes += step.Many.capacity() * sizeof(StoredFrame) + kBlockOverhead;
    if (step.Lost.capacity() > 0)
        bytes += step.Lost.capacity() + kBlockOverhead;
    return bytes;
}

void Document::Step::Keep(std::vector<StoredFrame> frames)
{
    // Kept picks One or Many by this count, so it has to change together with them. A single frame
    // stays inside the step and needs no block.
    OtherCount = frames.size();
    if (OtherCount == 1) {
        One = frames.front();
        Many = {};
    } else {
        Many = std::move(frames);
    }
}

void Document::Record(Step step, std::size_t current)
{
    // What was undone cannot be redone after a new step.
    while (steps_.size() > applied_) {
        historyBytes_ -= Bytes(steps_.back());
        steps_.pop_back();
    }
    step.CurrentBefore = current_;
    step.CurrentAfter = current;
    step.StateBefore = state_;
    // Numbers are not reused, so a new edit after an undo cannot look saved: save at 3, undo to 2,
    // edit, and the state is 4.
    step.StateAfter = ++lastState_;
    current_ = current;
    state_ = step.StateAfter;
    historyBytes_ += Bytes(step);
    steps_.push_back(std::move(step));
    ++applied_;
    Trim();
}

void Document::Trim()
{
    // The oldest steps go first; then, should an undone step have grown
    // past the bound by what it took back, what is left to redo.
    while (historyBytes_ > kHistoryBytes && applied_ > 0) {
        historyBytes_ -= Bytes(steps_.front());
        steps_.pop_front();
        --applied_;
    }
    // Still over the bound here means no done step is left. Undone steps go from the far end,
    // since redo has to begin with the one next to the current state.
    while (historyBytes_ > kHistoryBytes && steps_.size() > applied_) {
        historyBytes_ -= Bytes(steps_.back());
        steps_.pop_back();
    }
}

bool Document::ReplaceFrame(std::size_t index, const Frame& frame, bool typed, int row)
{
    if (index >= frames_.size() || frames_[index] == frame)
        return false;
    // Typing on in the same field of the same frame: the step just made
    // takes it, and still undoes to what was there before the first key.
    if (typed && applied_ > 0 && applied_ == steps_.size()) {
        Step& last = steps_.back();
        if (last.Type == Step::Kind::Swap && last.Typed && last.Row == row && last.At == index && last.Count == 1 &&
            last.OtherCount == 1 && current_ == index) {
            frames_[index] = frame;
            // The merged step keeps its old One but takes a new state number; without it, a save
            // between two keys would leave the second one looking saved.
            last.StateAfter = state_ = ++lastState_;
            return true;
        }
    }
    Step step;
    step.Typed = typed;
    step.Row = row;
    step.At = index;
    step.Count = 1;
    step.OtherCount = 1;
    step.One = Stored(frames_[index]);
    frames_[index] = frame;
    Record(std::move(step), index);
    return true;
}

bool Document::EditCurrent(FormEdit edit, int row, const MatrixRows& rows)
{
    const bool typed = edit == FormEdit::TypeRow;
    return ReplaceFrame(current_, {rows, frames_[current_].Hold}, typed, typed ? row : -1);
}

bool Document::Apply(Transform transform, Scope scope)
{
    const std::size_t first = scope == Scope::EveryFrame ? 0 : current_;
    const std::size_t count = scope == Scope::EveryFrame ? frames_.size() : 1;
    const auto begin = frames_.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = begin + static_cast<std::ptrdiff_t>(count);
    // One changed frame is enough to make the step; frames that stay the same are then transformed
    // with it.
    if (std::none_of(begin, end, [&](const Frame& f) { return Transformed(f.Rows, transform) != f.Rows; }))
        return false;
    Step step;
    step.Type = Step::Kind::Turn;
    step.Applied = transform;
    step.At = first;
    step.Count = count;
    // Must come before the rows change: the edge a shift pushes out is gone afterwards, and Undone
    // needs it.
    if (!Invertible(transform)) {
        step.Lost.reserve(count);
        for (auto it = begin; it != end; ++it)
            step.Lost.push_back(LostEdge(it->Rows, transform));
    }
    for (auto it = begin; it != end; ++it)
        it->Rows = Transformed(it->Rows, transform);
    Record(std::move(step), current_);
    return true;
}

void Document::InsertBlank() { Insert(current_ + 1, {Frame{}}); }

void Document::Duplicate() { Insert(current_ + 1, {frames_[current_]}); }

bool Document::Delete()
{
    if (frames_.size() == 1)
        return ReplaceFrame(0, Frame{}, false, -1);
    Step step;
    step.At = current_;
    step.Count = 0;
    step.OtherCount = 1;
    step.One = Stored(frames_[current_]);
    frames_.erase(frames_.begin() + static_cast<std::ptrdiff_t>(current_));
    // The erased frame's index now names its successor; deleting the last of 3 gives min(2, 1) =
    // 1. current_ itself is left alone until Record, which still needs the old value.
    Record(std::move(step), std::min(current_, frames_.size() - 1));
    return true;
}

// The test comes first because 0 - 1 would wrap.
bool Document::MoveEarlier() { return current_ > 0 && Move(current_, current_ - 1); }

bool Document::MoveLater() { return Move(current_, current_ + 1); }

bool Document::Move(std::size_t from, std::size_t to)
{
    if (from == to || from >= frames_.size() || to >= frames_.size())
        return false;
    Step step;
    step.Type = Step::Kind::Move;
    step.At = from;
    step.Count = to;
    MoveFrame(from, to);
    Record(std::move(step), to);
    return true;
}

bool Document::SetHold(std::optional<std::chrono::milliseconds> hold)
{
    return ReplaceFrame(current_, {frames_[current_].Rows, hold}, false, -1);
}

bool Document::Replace(std::size_t index, const Frame& frame) { return ReplaceFrame(index, frame, false, -1); }

bool Document::Insert(std::size_t at, std::vector<Frame> frames)
{
    if (frames.empty() || at > frames_.size())
        return false;
    Step step;
    // OtherCount stays 0, as nothing stood here before; an undo then moves the inserted frames
    // into the step.
    step.At = at;
    step.Count = frames.size();
    frames_.insert(frames_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(frames.begin()),
                   std::make_move_iterator(frames.end()));
    Record(std::move(step), at);
    return true;
}

bool Document::GoTo(std::size_t index)
{
    if (index >= frames_.size() || index == current_)
        return false;
    current_ = index;
    return true;
}

void Document::Trade(Step& step)
{
    if (step.Count == step.OtherCount) {
        // As many frames either side (an edit, a hold, a paste): in place.
        for (std::size_t k = 0; k < step.Count; ++k) {
            Frame& frame = frames_[step.At + k];
            const StoredFrame leaving = Stored(frame);
            frame = Restored(step.Kept(k));
            step.Kept(k) = leaving;
        }
        // The kept frames were overwritten in place, so the step's size and historyBytes_ stay as
        // they were.
        return;
    }
    const auto begin = frames_.begin() + static_cast<std::ptrdiff_t>(step.At);
    const auto end = begin + static_cast<std::ptrdiff_t>(step.Count);
    std::vector<StoredFrame> leaving;
    leaving.reserve(step.Count);
    for (auto it = begin; it != end; ++it)
        leaving.push_back(Stored(*it));
    std::vector<Frame> coming;
    coming.reserve(step.OtherCount);
    for (std::size_t k = 0; k < step.OtherCount; ++k)
        coming.push_back(Restored(step.Kept(k)));
    // Subtracted while the step still has its old vectors. Undoing an insertion of 3 frames turns
    // Count 3, OtherCount 0 into 0 and 3; a redo turns them back.
    historyBytes_ -= Bytes(step);
    frames_.erase(begin, end);
    frames_.insert(frames_.begin() + static_cast<std::ptrdiff_t>(step.At), coming.begin(), coming.end());
    step.Count = coming.size();
    step.Keep(std::move(leaving));
    historyBytes_ += Bytes(step);
}

void Document::MoveFrame(std::size_t from, std::size_t to)
{
    // Rotates just the span between the two places: A B C D from 0 to 2 becomes B C A D, and the
    // same list from 2 to 0 becomes C A B D.
    const auto at = [this](std::size_t index) { return frames_.begin() + static_cast<std::ptrdiff_t>(index); };
    if (from < to)
        std::rotate(at(from), at(from + 1), at(to + 1));
    else
        std::rotate(at(to), at(from), at(from + 1));
}

void Document::Take(Step& step, bool forward)
{
    switch (step.Type) {
    case Step::Kind::Swap:
        Trade(step);
        break;
    case Step::Kind::Turn:
        for (std::size_t i = 0; i < step.Count; ++i) {
            MatrixRows& rows = frames_[step.At + i].Rows;
            rows = forward ? Transformed(rows, step.Applied)
                           : Undone(rows, step.Applied, step.Lost.empty() ? 0 : step.Lost[i]);
        }
        break;
    case Step::Kind::Move:
        if (forward)
            MoveFrame(step.At, step.Count);
        else
            MoveFrame(step.Count, step.At);
        break;
    }
    current_ = forward ? step.CurrentAfter : step.CurrentBefore;
    state_ = forward ? step.StateAfter : step.StateBefore;
    // Last, because a trade may have grown the step, and Trim may then destroy the very one `step`
    // refers to.
    Trim();
}

bool Document::Undo()
{
    if (!CanUndo())
        return false;
    // applied_ drops before Take runs, so Trim there already counts this step as undone.
    Take(steps_[--applied_], false);
    return true;
}

bool Document::Redo()
{
    if (!CanRedo())
        return false;
    Take(steps_[applied_++], true);
    return true;
}

} // namespace animation
