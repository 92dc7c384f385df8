#pragma once

#include "qt/led_glyph.h"

#include "editor/form_layout.h"

#include <QAbstractButton>

// One LED of the grid on Qt: a checkable button that never takes the
// keyboard focus. A completed left click toggles it, then raises clicked;
// SetDown() from code changes the look only. It paints and reports
// clicks, nothing else.
class TLedButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize kDefaultSize{form_layout::Led(0, 0).Width, form_layout::Led(0, 0).Height};

    explicit TLedButton(QWidget* parent);

    bool Down() const { return isChecked(); }
    void SetDown(bool down) { setChecked(down); }

    TLedGlyph Glyph;

    QSize sizeHint() const override { return kDefaultSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
