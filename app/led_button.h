#pragma once

#include "led_glyph.h"

#include <QAbstractButton>

#include <functional>

// One LED of the grid: a two-state toggle. A completed left click flips
// Down() and then runs OnClick once; SetDown() from code runs nothing. It
// never takes the keyboard focus. It paints and reports clicks, nothing else.
class TLedButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize kDefaultSize{23, 22};

    explicit TLedButton(QWidget* parent);

    bool Down() const { return isChecked(); }
    void SetDown(bool down) { setChecked(down); }

    int Tag = 0;
    // Each LED forms a group of its own that may be all up: no LED ever
    // releases another. Kept as the grid numbers them.
    int GroupIndex = 0;
    bool AllowAllUp = true;
    TLedGlyph Glyph;
    std::function<void(TLedButton* Sender)> OnClick;

    QSize sizeHint() const override { return kDefaultSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
