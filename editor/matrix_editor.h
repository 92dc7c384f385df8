#pragma once

#include "editor/form_layout.h"
#include "editor/pattern.h"

#include "animation/document.h"
#include "animation/play_schedule.h"
#include "loops/event_loop.h"
#include "device/matrix_link.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace editor {

// The editor a window shows: an animation document, the pattern of its
// current frame as the form shows it, and the matrices it goes to. Each
// user operation changes the document and the pattern, tells the view what
// changed on screen, then sends the report as many times as the operation
// says. Nothing is sent or read at construction; the device list starts
// from `loop`.
class MatrixEditor {
public:
    using ChangeHandler = std::function<void(const PatternChange& change)>;
    // The frames, the current one, their holds, whether the work is
    // modified or a play runs: whatever a view shows beside the form.
    using DocumentHandler = std::function<void()>;

    MatrixEditor(std::unique_ptr<device::HidBackend> backend, loops::EventLoop& loop, ChangeHandler onChange = {})
        : loop_(loop), link_(std::move(backend), loop), onChange_(std::move(onChange))
    {
    }
    ~MatrixEditor();
    MatrixEditor(const MatrixEditor&) = delete;
    MatrixEditor& operator=(const MatrixEditor&) = delete;

    const Pattern& Shown() const { return pattern_; }
    const animation::Document& Document() const { return document_; }
    void OnDocumentChange(DocumentHandler handler) { onDocument_ = std::move(handler); }
    // A matrix failed to take a report, in words a window's status line
    // shows ("Matrix 2 is not taking reports"); called whenever the failure
    // comes, from a send or later from the loop.
    using FailureHandler = std::function<void(const std::string& message)>;
    void OnWriteFailure(FailureHandler handler);

    // The form's operations, on the current frame; each is a step to undo.
    void ToggleLed(int row, int column);
    void SetRowText(int row, const std::string& text);
    void SetAll();
    void ClearAll();
    // Reads the first matrix and shows what it sent.
    void Read();
    // What a push button of the form does.
    void Run(form_layout::Command command);

    // What is done to the document beside the form. Each sends the current
    // frame once when what the matrices are to show changes.
    void Undo();
    void Redo();
    void Transform(animation::Transform transform, animation::Scope scope);
    void InsertFrame();
    void DuplicateFrame();
    void DeleteFrame();
    void MoveFrameEarlier();
    void MoveFrameLater();
    void MoveFrame(std::size_t from, std::size_t to);
    void GoToFrame(std::size_t index);
    void SetHold(std::optional<std::chrono::milliseconds> hold);
    // One frame goes into the current one; several go in after it.
    void PasteFrames(std::vector<animation::Frame> frames);
    // New and Open: `document` replaces the work, and its current frame is
    // sent once.
    void Open(animation::Document document);
    void MarkSaved();

    // Plays the frames on the matrices from the current one, each for its
    // hold (else animation::kDefaultHold), on the loop's timers: the form
    // follows, each frame shown is sent once, and after the last the play
    // ends (or starts again with `repeat`). Any edit, a frame chosen or
    // Stop ends it, leaving the frame shown last.
    void Play(bool repeat);
    void Stop();
    bool Playing() const { return timer_ != nullptr; }
    // Whether the play starts again after the last frame; may change while it runs.
    void SetRepeat(bool repeat) { repeat_ = repeat; }
    bool Repeats() const { return repeat_; }
    const animation::PlayFigures* PlayFigures() const { return schedule_ ? &schedule_->Figures() : nullptr; }

    // The bytes the last Read() got; 0 before any.
    std::size_t LastReadBytes() const { return lastReadBytes_; }
    device::MatrixLink& Link() { return link_; }
    const device::MatrixLink& Link() const { return link_; }

private:
    void Apply(const PatternChange& change);
    // The form's operation made `change`; the document takes the rows.
    void ApplyFormEdit(const PatternChange& change, animation::FormEdit edit, int row);
    // The document moved on: the form shows its current frame, sent once
    // when it changed (or `always`).
    void ShowCurrent(bool always = false);
    void NotifyDocument();
    // Shows frame `index` of the play now and times the next.
    void PlayFrom(std::size_t index);
    void ArmFor(animation::PlaySchedule::Clock::time_point when);

    loops::EventLoop& loop_;
    animation::Document document_;
    Pattern pattern_;
    device::MatrixLink link_;
    ChangeHandler onChange_;
    DocumentHandler onDocument_;
    std::size_t lastReadBytes_ = 0;

    std::optional<animation::PlaySchedule> schedule_;
    std::unique_ptr<loops::EventLoop::Timer> timer_;
    std::size_t playing_ = 0; // the frame the play showed last
    bool repeat_ = false;
};

} // namespace editor
