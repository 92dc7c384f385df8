/*
 * Carries out the editor's operations on three things kept in step: the document, the pattern on
 * the form and the reports sent to the matrices. A form edit changes the pattern first and then
 * hands its rows to the document through ApplyFormEdit; undo, frame and file operations change the
 * document first and bring the pattern after it through ShowCurrent. Both paths end in Apply,
 * which tells the view and then sends. Playing is a chain of one-shot timers, PlayFrom arming the
 * next through ArmFor, and operations that edit or choose a frame call Stop before they touch
 * anything.
 */
#include "editor/matrix_editor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace editor {

using Clock = animation::PlaySchedule::Clock;

MatrixEditor::~MatrixEditor() = default;

void MatrixEditor::OnWriteFailure(FailureHandler handler)
{
    // An empty handler must be passed on as empty: wrapped in the lambda below it would look set,
    // and calling it would throw std::bad_function_call.
    if (!handler) {
        link_.SetWriteFailureHandler({});
        return;
    }
    link_.SetWriteFailureHandler([handler = std::move(handler)](device::HidDevice&, int matrix,
                                                                const device::IoResult& failure) {
        const std::string which = "Matrix " + std::to_string(matrix + 1);
        // A time-out is the device's own: it took nothing within the
        // system's bound. Anything else names the system's error.
        if (failure.Errno == ETIMEDOUT)
            handler(which + " is not taking reports");
        else if (failure.Errno == ENODEV)
            handler(which + " is gone");
        else
            handler(which + " did not take the report: " + std::strerror(failure.Errno));
    });
}

void MatrixEditor::Apply(const PatternChange& change)
{
    if (onChange_)
        onChange_(change);
    for (int i = 0; i < change.Sends; ++i)
        link_.Send(pattern_.Report());
}

void MatrixEditor::NotifyDocument()
{
    if (onDocument_)
        onDocument_();
}

void MatrixEditor::ApplyFormEdit(const PatternChange& change, animation::FormEdit edit, int row)
{
    // The caller's pattern operation has already run as an argument, so Rows() gives the new rows.
    // The result decides only whether the view hears of the document; the sends happen either way.
    const bool stepped = document_.EditCurrent(edit, row, pattern_.Rows());
    Apply(change);
    if (stepped)
        NotifyDocument();
}

void MatrixEditor::ShowCurrent(bool always)
{
    // Show asks for a send only when an LED differs. A typed text may still be rewritten as two
    // digits, which reaches the view with nothing sent.
    PatternChange change = pattern_.Show(document_.CurrentFrame().Rows);
    if (always)
        change.Sends = 1;
    Apply(change);
    NotifyDocument();
}

void MatrixEditor::ToggleLed(int row, int column)
{
    Stop();
    ApplyFormEdit(pattern_.ToggleLed(row, column), animation::FormEdit::ToggleLed, row);
}

void MatrixEditor::SetRowText(int row, const std::string& text)
{
    Stop();
    ApplyFormEdit(pattern_.SetRowText(row, text), animation::FormEdit::TypeRow, row);
}

void MatrixEditor::SetAll()
{
    Stop();
    ApplyFormEdit(pattern_.SetAll(), animation::FormEdit::SetAll, -1);
}

void MatrixEditor::ClearAll()
{
    Stop();
    ApplyFormEdit(pattern_.ClearAll(), animation::FormEdit::ClearAll, -1);
}

void MatrixEditor::Read()
{
    Stop();
    device::LedReport read{};
    // With 0 bytes read, Load leaves the pattern as it was, and the document is handed the rows it
    // already showed.
    lastReadBytes_ = link_.ReadFirst(read);
    ApplyFormEdit(pattern_.Load(read, lastReadBytes_), animation::FormEdit::Load, -1);
}

void MatrixEditor::Run(form_layout::Command command)
{
    switch (command) {
    case form_layout::Command::ClearAll:
        ClearAll();
        break;
    case form_layout::Command::SetAll:
        SetAll();
        break;
    case form_layout::Command::Read:
        Read();
        break;
    }
}

void MatrixEditor::Undo()
{
    Stop();
    if (document_.Undo())
        ShowCurrent();
}

void MatrixEditor::Redo()
{
    Stop();
    if (document_.Redo())
        ShowCurrent();
}

void MatrixEditor::Transform(animation::Transform transform, animation::Scope scope)
{
    Stop();
    if (document_.Apply(transform, scope))
        ShowCurrent();
}

void MatrixEditor::InsertFrame()
{
    Stop();
    document_.InsertBlank();
    ShowCurrent();
}

void MatrixEditor::DuplicateFrame()
{
    Stop();
    document_.Duplicate();
    ShowCurrent();
}

void MatrixEditor::DeleteFrame()
{
    Stop();
    if (document_.Delete())
        ShowCurrent();
}

void MatrixEditor::MoveFrameEarlier()
{
    Stop();
    if (document_.MoveEarlier())
        ShowCurrent();
}

void MatrixEditor::MoveFrameLater()
{
    Stop();
    if (document_.MoveLater())
        ShowCurrent();
}

void MatrixEditor::MoveFrame(std::size_t from, std::size_t to)
{
    Stop();
    if (document_.Move(from, to))
        ShowCurrent();
}

void MatrixEditor::GoToFrame(std::size_t index)
{
    Stop();
    if (document_.GoTo(index))
        ShowCurrent();
}

void MatrixEditor::SetHold(std::optional<std::chrono::milliseconds> hold)
{
    Stop();
    // A hold lights no LED, so the pattern and the matrices are left alone.
    if (document_.SetHold(hold))
        NotifyDocument();
}

void MatrixEditor::PasteFrames(std::vector<animation::Frame> frames)
{
    Stop();
    bool pasted = false;
    // With frame 2 current, one pasted frame replaces frame 2, while three go in from index 3.
    if (frames.size() == 1)
        pasted = document_.Replace(document_.Current(), frames.front());
    else
        pasted = document_.Insert(document_.Current() + 1, std::move(frames));
    if (pasted)
        ShowCurrent();
}

void MatrixEditor::Open(animation::Document document)
{
    Stop();
    document_ = std::move(document);
    ShowCurrent(true);
}

void MatrixEditor::MarkSaved()
{
    // No Stop here: saving leaves a running play going.
    document_.MarkSaved();
    NotifyDocument();
}

void MatrixEditor::Play(bool repeat)
{
    Stop();
    repeat_ = repeat;
    schedule_.emplace(animation::kDefaultHold, loop_.Now());
    PlayFrom(document_.Current());
}

void MatrixEditor::Stop()
{
    if (!timer_)
        return;
    // Playing() tests this pointer, so it is cleared before the view is told. schedule_ stays,
    // which keeps PlayFigures() readable after the play.
    timer_.reset();
    NotifyDocument();
}

void MatrixEditor::PlayFrom(std::size_t index)
{
    const std::size_t count = document_.Count();
    std::size_t skipped = 0;
    for (;;) {
        schedule_->Take(document_.Frames()[index]);
        // Of three frames without repeat, index 2 is the last and passes false to ShowAt; with
        // repeat, no frame does.
        const bool last = index + 1 == count && !repeat_;
        if (schedule_->ShowAt(loop_.Now(), !last))
            break;
        index = (index + 1) % count; // its time is over: the next takes its place
        // A whole round late (the machine slept, the loop stalled): the play
        // goes on from here, now, rather than walk every round it missed.
        if (++skipped == count) {
            schedule_.emplace(animation::kDefaultHold, loop_.Now());
            skipped = 0;
        }
    }
    playing_ = index;
    // Goes to the document directly, since GoToFrame would call Stop and end the play.
    document_.GoTo(index);
    ShowCurrent(true);
    schedule_->Shown(loop_.Now());
    ArmFor(schedule_->End());
}

void MatrixEditor::ArmFor(Clock::time_point when)
{
    // Rounded up so that the timer isn't set short of the frame's end: 12.3 ms left becomes 13. An
    // end already past gives a wait of 0.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(when - loop_.Now());
    timer_ = loop_.CallAfter(std::max(wait, std::chrono::milliseconds(0)), [this] {
        // The count and repeat_ are read when the timer fires, so SetRepeat still counts while the
        // last frame is showing.
        const std::size_t next = playing_ + 1;
        if (next < document_.Count())
            PlayFrom(next);
        else if (repeat_)
            PlayFrom(0);
        else
            Stop();
    });
}

} // namespace editor
