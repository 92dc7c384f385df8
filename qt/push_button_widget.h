#pragma once

#include <QPushButton>

// A push button that, having the focus, is clicked by Space and also by
// Enter or Return, as push buttons are on the desktop; Qt's own takes Enter
// only inside dialogs.
class TPushButton : public QPushButton {
public:
    TPushButton(const QString& caption, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
