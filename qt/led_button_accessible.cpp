#include "qt/led_button_accessible.h"

#include "qt/led_button_widget.h"

namespace qt {

namespace {

QAccessibleInterface* LedButtonFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(LedButtonWidget::staticMetaObject.className()) && object && object->isWidgetType())
        return new LedButtonAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

// The check-box role: Qt 6.4's AT-SPI bridge sends no checkable state, so
// only the role tells a screen reader that an LED can be lit.
LedButtonAccessible::LedButtonAccessible(QWidget* led) : QAccessibleWidget(led, QAccessible::CheckBox) {}

void LedButtonAccessible::Install()
{
    static const bool installed = [] {
        QAccessible::installFactory(LedButtonFactory);
        return true;
    }();
    (void)installed;
}

QAccessible::State LedButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const auto* led = static_cast<const LedButtonWidget*>(widget());
    state.checkable = true;
    state.checked = led->Down();
    state.pressed = led->isDown();
    return state;
}

QStringList LedButtonAccessible::actionNames() const { return {pressAction(), toggleAction()}; }

void LedButtonAccessible::doAction(const QString& actionName)
{
    auto* led = static_cast<LedButtonWidget*>(widget());
    if (!led->isEnabled())
        return;
    // A bare toggle would flip the LED behind the field's and the devices' back.
    if (actionName == pressAction() || actionName == toggleAction())
        led->click();
}

} // namespace qt
