#pragma once

#include "editor/form_layout.h"

#include <QLineEdit>

// A row's hexadecimal field on Qt: a line edit of at most two characters.
// The user's edits raise textEdited, the texts written by SetText() do not.
class TRowField : public QLineEdit {
public:
    static constexpr QSize kDefaultSize{form_layout::Field(0).Width, form_layout::Field(0).Height};

    explicit TRowField(QWidget* parent);

    // Writes `text` unless the field holds it already.
    void SetText(const QString& text);
};
