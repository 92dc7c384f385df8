#include "qt/row_field_widget.h"

namespace qt {

RowFieldWidget::RowFieldWidget(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(editor::form_layout::kFieldMaxLength);
    resize(kDefaultSize);
}

void RowFieldWidget::SetText(const QString& text)
{
    // Writing the same text must leave caret, selection and undo alone too.
    if (text != QLineEdit::text())
        setText(text);
}

} // namespace qt
