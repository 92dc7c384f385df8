#pragma once

#include "led_glyph.h"
#include "leds_controls.h"

#include <QAbstractButton>

// One LED of the grid on Qt: a checkable button that never takes the
// keyboard focus. It paints and reports clicks, nothing else.
class TLedButton : public QAbstractButton, public TLedButtonControl {
    Q_OBJECT
public:
    static constexpr QSize kDefaultSize{23, 22};

    explicit TLedButton(QWidget* parent);

    bool Down() const override { return isChecked(); }
    void SetDown(bool down) override { setChecked(down); }
    TRect Bounds() const override { return {x(), y(), width(), height()}; }
    void Move(int left, int top) override { move(left, top); }
    void SetAccessibleName(const std::string& name) override { setAccessibleName(QString::fromStdString(name)); }

    TLedGlyph Glyph;

    QSize sizeHint() const override { return kDefaultSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
