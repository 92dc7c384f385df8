#include "row_field.h"

TRowField::TRowField(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(kMaxLength);
    resize(kDefaultSize);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

void TRowField::SetText(const std::string& text)
{
    const QString newText = QString::fromStdString(text);
    // Writing the same text must leave caret, selection and undo alone too.
    if (newText != QLineEdit::text())
        setText(newText);
}
