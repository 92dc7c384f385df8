#pragma once

#include "qt/led_glyph.h"

#include "editor/form_layout.h"

#include <QAbstractButton>

namespace qt {

// One LED of the grid on Qt: a checkable button that never takes the
// keyboard focus. A completed left click toggles it, then raises clicked;
// SetDown() from code changes the look only. It paints and reports
// clicks, nothing else.
class LedButtonWidget : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize kDefaultSize{editor::form_layout::Led(0, 0).Width, editor::form_layout::Led(0, 0).Height};

    explicit LedButtonWidget(QWidget* parent);

    bool Down() const { return isChecked(); }
    void SetDown(bool down) { setChecked(down); }

    LedGlyph Glyph;

    QSize sizeHint() const override { return kDefaultSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qt
