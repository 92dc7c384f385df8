#pragma once

#include "qt/led_button_widget.h"
#include "qt/push_button_widget.h"
#include "qt/row_field_widget.h"

#include "loops/held_event_loop.h"
#include "device/led_report.h"
#include "editor/form_layout.h"
#include "editor/matrix_editor.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

namespace qt {

// The LEDs form on Qt Widgets, a view of its MatrixEditor: it makes its
// controls from the form's layout, draws the pattern and hands the user's
// input to the editor. The device list starts on the loop's turn after the
// first frame, so the window shows before any device is looked at. Without
// a parent it is a window of its own; with one, a part of that window.
class LedsWidget : public QWidget {
    // What the editor posts waits here for the first frame. Made before the
    // editor and gone after it.
    loops::HeldEventLoop deviceLoop_;

public:
    LedsWidget(std::unique_ptr<device::HidBackend> backend, loops::EventLoop& loop, QWidget* parent = nullptr);
    ~LedsWidget() override;

    PushButtonWidget* ClearAll = nullptr;
    PushButtonWidget* SetAll = nullptr;
    PushButtonWidget* Read = nullptr;

    // The LED at column c, row r, and row r's field.
    LedButtonWidget* Led(int c, int r) const { return leds_.at(std::size_t(r)).at(std::size_t(c)); }
    RowFieldWidget* Field(int r) const { return fields_.at(std::size_t(r)); }
    // The push button that does `command`.
    PushButtonWidget* PushButton(editor::form_layout::Command command) const;

    // Runs `call` once the device list has started (and so the matrices
    // are known), on the loop's turn after the first frame, or later.
    void AfterDevicesStart(std::function<void()> call) { deviceLoop_.Post(std::move(call)); }

    editor::MatrixEditor& Editor() { return editor_; }
    const editor::MatrixEditor& Editor() const { return editor_; }

    // The controls in the order the form is read (form_layout::ReadingOrder),
    // those made so far; none once the window is going.
    QWidgetList ReadingOrder() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* Make(const editor::form_layout::Control& control);
    QWidget* Widget(const editor::form_layout::Control& control) const;
    // Shows what the editor changed.
    void Draw(const editor::PatternChange& change);
    void CentreOnPrimaryScreen();

    editor::MatrixEditor editor_;
    std::array<std::array<LedButtonWidget*, device::led_report::kColumns>, device::led_report::kRows>
        leds_{}; // [row][column]
    std::array<RowFieldWidget*, device::led_report::kRows> fields_{};
    std::array<PushButtonWidget*, editor::form_layout::kPushButtons.size()> pushButtons_{};
    bool shownBefore_ = false;
};

} // namespace qt
