/*
 * Clicks the button on an unmodified Enter or Return; other key presses go on to QPushButton,
 * which handles Space itself.
 */
#include "qt/push_button_widget.h"

#include <QKeyEvent>

namespace qt {

PushButtonWidget::PushButtonWidget(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

void PushButtonWidget::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace qt
