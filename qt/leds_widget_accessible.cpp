#include "qt/leds_widget_accessible.h"

#include "qt/leds_widget.h"

namespace qt {

namespace {

QAccessibleInterface* LedsWidgetFactory(const QString&, QObject* object)
{
    // LedsWidget has no meta-object of its own: known by its type.
    if (auto* window = dynamic_cast<LedsWidget*>(object))
        return new LedsWidgetAccessible(window);
    return nullptr;
}

} // namespace

// The role Qt gives a top-level widget: only the order changes.
LedsWidgetAccessible::LedsWidgetAccessible(LedsWidget* window) : QAccessibleWidget(window, QAccessible::Client) {}

void LedsWidgetAccessible::Install()
{
    static const bool installed = [] {
        QAccessible::installFactory(LedsWidgetFactory);
        return true;
    }();
    (void)installed;
}

QWidgetList LedsWidgetAccessible::Children() const
{
    const auto* window = static_cast<const LedsWidget*>(widget());
    QWidgetList children = window->ReadingOrder();
    // As Qt's own interface counts them: child widgets that are no windows.
    for (QObject* object : window->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && !children.contains(child))
            children << child;
    }
    return children;
}

int LedsWidgetAccessible::childCount() const { return int(Children().size()); }

QAccessibleInterface* LedsWidgetAccessible::child(int index) const
{
    const QWidgetList children = Children();
    if (index < 0 || index >= children.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
}

int LedsWidgetAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    return int(Children().indexOf(qobject_cast<QWidget*>(child->object())));
}

} // namespace qt
