#pragma once

#include "editor/form_layout.h"

#include <QLineEdit>

namespace qt {

// A row's hexadecimal field on Qt: a line edit of at most two characters.
// The user's edits raise textEdited, the texts written by SetText() do not.
class RowFieldWidget : public QLineEdit {
public:
    static constexpr QSize kDefaultSize{editor::form_layout::Field(0).Width, editor::form_layout::Field(0).Height};

    explicit RowFieldWidget(QWidget* parent);

    // Writes `text` unless the field holds it already.
    void SetText(const QString& text);
};

} // namespace qt
