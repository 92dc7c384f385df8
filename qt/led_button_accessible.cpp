#include "qt/led_button_accessible.h"

#include "qt/led_button_widget.h"

namespace {

QAccessibleInterface* LedButtonFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(TLedButton::staticMetaObject.className()) && object && object->isWidgetType())
        return new TLedButtonAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

// The check-box role: Qt 6.4's AT-SPI bridge sends no checkable state, so
// only the role tells a screen reader that an LED can be lit.
TLedButtonAccessible::TLedButtonAccessible(QWidget* led) : QAccessibleWidget(led, QAccessible::CheckBox) {}

void TLedButtonAccessible::Install()
{
    static const bool installed = [] {
        QAccessible::installFactory(LedButtonFactory);
        return true;
    }();
    (void)installed;
}

QAccessible::State TLedButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const auto* led = static_cast<const TLedButton*>(widget());
    state.checkable = true;
    state.checked = led->Down();
    state.pressed = led->isDown();
    return state;
}

QStringList TLedButtonAccessible::actionNames() const
{
    return {pressAction(), toggleAction()};
}

void TLedButtonAccessible::doAction(const QString& actionName)
{
    auto* led = static_cast<TLedButton*>(widget());
    if (!led->isEnabled())
        return;
    // A bare toggle would flip the LED behind the field's and the devices' back.
    if (actionName == pressAction() || actionName == toggleAction())
        led->click();
}
