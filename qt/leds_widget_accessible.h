#pragma once

#include <QAccessibleWidget>

namespace qt {

class LedsWidget;

// What assistive technology sees of the window: its controls in the
// order the form reads them (row by row, each row's LEDs then its field;
// then the push buttons), whatever order they were made in.
class LedsWidgetAccessible : public QAccessibleWidget {
public:
    explicit LedsWidgetAccessible(LedsWidget* window);

    // Makes Qt hand out this interface for every LedsWidget. Idempotent.
    static void Install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    // The window's child widgets in reading order; any the form does not
    // know of after them.
    QWidgetList Children() const;
};

} // namespace qt
