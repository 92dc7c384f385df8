#include "row_field.h"

#include <algorithm>
#include <vector>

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

void TRowField::SetTabOrder(int position)
{
    // The parent's tab order: its other children that Tab reaches, in the
    // order of the focus chain.
    QWidget* parent = parentWidget();
    std::vector<QWidget*> order;
    for (QWidget* w = parent->nextInFocusChain(); w && w != parent; w = w->nextInFocusChain())
        if (w != this && w->parentWidget() == parent && (w->focusPolicy() & Qt::TabFocus))
            order.push_back(w);
    if (order.empty())
        return;
    if (position <= 0)
        QWidget::setTabOrder(this, order.front());
    else
        QWidget::setTabOrder(order[std::min<std::size_t>(static_cast<std::size_t>(position), order.size()) - 1], this);
}
