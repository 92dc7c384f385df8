#pragma once

#include <QAccessibleWidget>

namespace qt {

// What assistive technology sees of an LED: a checkable button named after
// its place in the grid. Its press and toggle actions are real clicks, so
// the field and the devices follow, as they do for the mouse.
class LedButtonAccessible : public QAccessibleWidget {
public:
    explicit LedButtonAccessible(QWidget* led);

    // Makes Qt hand out this interface for every LedButtonWidget. Idempotent.
    static void Install();

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

} // namespace qt
