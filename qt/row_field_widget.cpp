#include "qt/row_field_widget.h"

TRowField::TRowField(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(form_layout::kFieldMaxLength);
    resize(kDefaultSize);
}

void TRowField::SetText(const QString& text)
{
    // Writing the same text must leave caret, selection and undo alone too.
    if (text != QLineEdit::text())
        setText(text);
}
