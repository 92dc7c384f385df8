#pragma once

#include "editor/form_layout.h"
#include "editor/pattern.h"

#include "loops/event_loop.h"
#include "device/matrix_link.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace editor {

// The editor a window shows: the pattern and the matrices it goes to. Each
// user operation changes the pattern, tells the view what changed on screen,
// then sends the report as many times as the operation says. Nothing is
// sent or read at construction; the device list starts from `loop`.
class MatrixEditor {
public:
    using ChangeHandler = std::function<void(const PatternChange& change)>;

    MatrixEditor(std::unique_ptr<device::HidBackend> backend, loops::EventLoop& loop, ChangeHandler onChange = {})
        : link_(std::move(backend), loop), onChange_(std::move(onChange))
    {
    }
    MatrixEditor(const MatrixEditor&) = delete;
    MatrixEditor& operator=(const MatrixEditor&) = delete;

    const Pattern& Shown() const { return pattern_; }

    void ToggleLed(int row, int column) { Apply(pattern_.ToggleLed(row, column)); }
    void SetRowText(int row, const std::string& text) { Apply(pattern_.SetRowText(row, text)); }
    void SetAll() { Apply(pattern_.SetAll()); }
    void ClearAll() { Apply(pattern_.ClearAll()); }
    // Reads the first matrix and shows what it sent.
    void Read();
    // What a push button of the form does.
    void Run(form_layout::Command command);

    // The bytes the last Read() got; 0 before any.
    std::size_t LastReadBytes() const { return lastReadBytes_; }
    device::MatrixLink& Link() { return link_; }
    const device::MatrixLink& Link() const { return link_; }

private:
    void Apply(const PatternChange& change);

    Pattern pattern_;
    device::MatrixLink link_;
    ChangeHandler onChange_;
    std::size_t lastReadBytes_ = 0;
};

} // namespace editor
