#pragma once

#include "leds_controls.h"

#include <QLineEdit>

// A row's hexadecimal field on Qt: a line edit of at most two characters.
// Qt's textChanged comes for every change of the text, typed or set, and
// SetText() leaves the same text alone, as the field's contract asks.
class TRowField : public QLineEdit, public TRowFieldControl {
public:
    static constexpr int kMaxLength = 2;
    static constexpr QSize kDefaultSize{22, 21};

    explicit TRowField(QWidget* parent);

    std::string Text() const override { return text().toStdString(); }
    void SetText(const std::string& text) override;
    int MaxLength() const override { return maxLength(); }
    void SetMaxLength(int length) override { setMaxLength(length); }
    TRect Bounds() const override { return {x(), y(), width(), height()}; }
    void SetBounds(const TRect& bounds) override { setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height); }
    void SetTabOrder(int position) override;
    void SetAccessibleName(const std::string& name) override { setAccessibleName(QString::fromStdString(name)); }
    void SetAccessibleDescription(const std::string& description) override
    {
        setAccessibleDescription(QString::fromStdString(description));
    }
};
