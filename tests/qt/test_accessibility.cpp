// What assistive technology reads and does: names, roles and states, the
// window's controls in reading order, and actions that behave as clicks.

#include "tests/qt/leds_widget_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

#include <vector>

// Reads the form through Qt's accessibility interfaces, as a screen reader would, and compares
// names, roles, descriptions and states with what the form shows. The expected reading order is
// built apart from the window, from the row and column counts and the push button table, then
// matched child by child. The action test goes the other way: it invokes an action by name and
// checks the LED, its row's field and the reports sent. Each test builds its own fixture and waits
// for it to be ready first.
class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void everyControlIsNamed();
    void windowReadsRowByRowThenThePushButtons();
    void ledIsACheckableButton();
    void ledActionsAreClicks_data();
    void ledActionsAreClicks();
};

void AccessibilityTest::everyControlIsNamed()
{
    LedsWidgetFixture w;
    QVERIFY(w.Ready());
    // Names count from 1 while the form's calls count from 0 and take the column first: Led(2, 3)
    // reads "Row 4, column 3".
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            QAccessibleInterface* led = QAccessible::queryAccessibleInterface(w.Form.Led(c, r));
            QVERIFY(led);
            QCOMPARE(led->text(QAccessible::Name), QStringLiteral("Row %1, column %2").arg(r + 1).arg(c + 1));
        }
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(w.Form.Field(r));
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Row %1 value").arg(r + 1));
        QCOMPARE(field->role(), QAccessible::EditableText);
    }
    for (const editor::form_layout::PushButton& entry : editor::form_layout::kPushButtons) {
        QAccessibleInterface* push = QAccessible::queryAccessibleInterface(w.Form.PushButton(entry.Does));
        QCOMPARE(push->role(), QAccessible::Button);
        QCOMPARE(push->text(QAccessible::Name), QString::fromLatin1(entry.Caption));
    }
}

namespace {

const QString kFieldDescription = QStringLiteral("The row's value in hexadecimal, bit 0 the leftmost LED");

// What one child of the window must report; compared in full at the same index.
struct Reading {
    QString Name;
    QAccessible::Role Role;
    QString Description;
};

// What a sighted user sees, in the order a screen reader should read it:
// each row's LEDs left to right, then its field; then the push buttons.
std::vector<Reading> ReadingOrder()
{
    // Eight rows of eight LEDs and a field give 72 entries before the push buttons, so row 2's
    // first LED is entry 9.
    std::vector<Reading> order;
    for (int r = 1; r <= 8; ++r) {
        for (int c = 1; c <= 8; ++c)
            order.push_back({QStringLiteral("Row %1, column %2").arg(r).arg(c), QAccessible::CheckBox, {}});
        order.push_back({QStringLiteral("Row %1 value").arg(r), QAccessible::EditableText, kFieldDescription});
    }
    for (const editor::form_layout::PushButton& entry : editor::form_layout::kPushButtons)
        order.push_back({QString::fromLatin1(entry.Caption), QAccessible::Button, {}});
    return order;
}

} // namespace

void AccessibilityTest::windowReadsRowByRowThenThePushButtons()
{
    LedsWidgetFixture w;
    QVERIFY(w.Ready());
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&w.Form);
    QVERIFY(window);
    const std::vector<Reading> expected = ReadingOrder();
    QStringList firstNames;
    for (int i = 0; i < window->childCount() && i < 20; ++i)
        firstNames << window->child(i)->text(QAccessible::Name);
    // Logged before the comparisons, because a failed QCOMPARE leaves the function and the order
    // would go unseen.
    qInfo("first twenty: %s", qPrintable(firstNames.join(QStringLiteral(" / "))));
    // Must come before the loop, which indexes the expected list by the window's child count.
    QCOMPARE(window->childCount(), int(expected.size()));
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        QVERIFY(child);
        const Reading& reading = expected[std::size_t(i)];
        QCOMPARE(child->text(QAccessible::Name), reading.Name);
        QCOMPARE(child->role(), reading.Role);
        QCOMPARE(child->text(QAccessible::Description), reading.Description);
        // A screen reader finds its place again from the child's side.
        QCOMPARE(window->indexOfChild(child), i);
        QCOMPARE(child->parent(), window);
    }
}

void AccessibilityTest::ledIsACheckableButton()
{
    LedsWidgetFixture w;
    QVERIFY(w.Ready());
    QAccessibleInterface* led = QAccessible::queryAccessibleInterface(w.Form.Led(2, 3));
    QCOMPARE(led->role(), QAccessible::CheckBox);
    QVERIFY(led->state().checkable);
    QVERIFY(!led->state().checked);
    // Focusable would let a reader stop on an LED that Tab passes by.
    QVERIFY(!led->state().focusable); // the LEDs never take the focus
    w.ClickLed(2, 3);
    QVERIFY(led->state().checked);
}

void AccessibilityTest::ledActionsAreClicks_data()
{
    // Each row carries the name of one action; the test runs once per row.
    QTest::addColumn<QString>("action");
    QTest::newRow("press") << QAccessibleActionInterface::pressAction();
    QTest::newRow("toggle") << QAccessibleActionInterface::toggleAction();
}

void AccessibilityTest::ledActionsAreClicks()
{
    QFETCH(QString, action);
    LedsWidgetFixture w({Matrix()});
    QVERIFY(w.Ready());
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(w.Form.Led(5, 6))->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(action));
    actions->doAction(action);
    QVERIFY(w.Form.Led(5, 6)->Down());
    QCOMPARE(w.Form.Field(6)->text(), QStringLiteral("20"));
    // Column 5 is bit 5, 0x20, in row 6.
    const Bytes lit = ReportBytes({0, 0, 0, 0, 0, 0, 0x20});
    // The same report twice, as a mouse click sends it; one report would mean the action took
    // another path.
    QCOMPARE(w.SentTo(0), (Reports{lit, lit}));
}

QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
