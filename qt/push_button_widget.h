#pragma once

#include <QPushButton>

namespace qt {

// A push button that, having the focus, is clicked by Space and also by
// Enter or Return, as push buttons are on the desktop; Qt's own takes Enter
// only inside dialogs.
class PushButtonWidget : public QPushButton {
public:
    PushButtonWidget(const QString& caption, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace qt
