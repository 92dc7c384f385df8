// The "LEDs" window driven by real mouse and key input, over the in-memory
// backend: what each change shows and which bytes each device receives.

#include "tests/qt/leds_widget_fixture.h"

#include <QApplication>
#include <QSignalSpy>

#include <cerrno>

// Builds a fresh window over an in-memory backend in every test, feeds it mouse and key events,
// and compares what the LEDs, the row fields and the recorded reports then say. The three must
// agree: a row is one byte, column c is bit c, the field holds it as hex text, and report byte row
// + 1 carries it to the device. Input goes from a click or a text change through the window to the
// devices, and the backend notes each report in order. No state passes from one test to the next,
// so they can run alone or in any order. Tests that change something first call ClearWrites()
// where only the later reports matter.
class LedsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void startUpShowsAnEmptyGridAndTouchesNoDevice();
    void deviceListStartsOnTheTurnAfterTheFirstFrame();
    void layoutFollowsTheGrid();
    void windowIsFixedWithoutMaximise();
    void focusStartsInRowZeroWithItsTextSelected();
    void tabVisitsFieldsThenButtonsAndSelects();
    void clickIntoFieldPlacesTheCaret();
    // Qt Test runs the _data slot first and then calls the slot of the same name once for each
    // row, which reads its values with QFETCH.
    void pushButtonsTakeSpaceAndEnter_data();
    void pushButtonsTakeSpaceAndEnter();
    void enterInFieldAndEscapeDoNothing();
    void closingSendsNothing();

    void clickLightsLedAndSendsTwiceToEveryMatrix();
    void nonMatchingDevicesGetNothing();
    void releaseOutsideOrOtherButtonsDoNothing();
    void doubleClickTogglesTwice();
    void clickingLedLeavesTheFocusWhereItWas();
    void settingDownFromCodeRunsNoHandler();

    void typedTextSetsTheRow_data();
    void typedTextSetsTheRow();
    void clickStartsFromTheFieldsValue_data();
    void clickStartsFromTheFieldsValue();
    void thirdCharacterIsRefused();
    void retypingTheSameValueStillSends();

    void setAllSendsOnceAndKeepsUnchangedRows();
    void clearAllSendsOnceAndKeepsUnchangedRows();

    void reportLengthFollowsEachDevice_data();
    void reportLengthFollowsEachDevice();
    void refusedDevicesDoNotStopTheOthers();
    void hotPlugChangesOnlyTheNextPass();
};

void LedsWindowTest::startUpShowsAnEmptyGridAndTouchesNoDevice()
{
    // Two matching matrices are plugged in, so the zero counts below mean that the window held
    // back, not that there was nothing to open.
    LedsWidgetFixture w({Matrix(), Matrix(0x0141)});
    QVERIFY(w.Ready());
    for (int r = 0; r < 8; ++r)
        QCOMPARE(w.LitRow(r), 0);
    QCOMPARE(w.FieldTexts(), QStringList(8, QStringLiteral("00")));
    QCOMPARE(w.Form.Editor().Shown().Report(), device::LedReport{});
    QCOMPARE(int(w.Form.Editor().LastReadBytes()), 0);
    QCOMPARE(w.Form.Editor().Link().Devices().Count(), 2); // listed, but untouched:
    for (const std::string& d : w.Devices) {
        QCOMPARE(w.Backend->Opens(d), 0);
        QCOMPARE(w.Backend->CapabilityQueries(d), 0);
    }
    QVERIFY(w.Backend->Writes().empty());
}

namespace {

// Notes whether the device list had started when a widget first painted.
class FirstPaintWatch : public QObject {
public:
    // The widget calls the filter before it handles the event itself. Only a reference to the list
    // is kept, so the watch must not outlive the window that owns the list.
    FirstPaintWatch(QWidget& widget, const device::DeviceList& list) : list_(list) { widget.installEventFilter(this); }
    bool Painted = false;
    // Means something only once Painted is true, since false is also its starting value; the test
    // therefore checks both.
    bool ListStartedThen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only the first paint counts: a later one may well come after the list has started and
        // would overwrite the answer.
        if (event->type() == QEvent::Paint && !Painted) {
            Painted = true;
            ListStartedThen = list_.Started();
        }
        // False passes the event on to the widget; true would swallow the paint.
        return false;
    }

private:
    const device::DeviceList& list_;
};

} // namespace

void LedsWindowTest::deviceListStartsOnTheTurnAfterTheFirstFrame()
{
    // Declared first and so destroyed last: the backend and the window both refer to this loop.
    qt::QtEventLoop loop;
    // The window takes ownership through the unique_ptr below. This plain pointer is for plugging
    // and looking only, must not be deleted, and is of no use once the window is gone.
    auto* backend = new device::MemoryHidBackend(loop);
    // Plugged in before the window exists, so a count of 0 further down shows that the list has
    // not started, not that it has nothing to find.
    const std::string matrix =
        backend->Plug(device::kLedMatrix.VendorId, 0x0140, device::MemoryHidBackend::Collection(0x80, 9, 9));
    qt::LedsWidget form(std::unique_ptr<device::HidBackend>(backend), loop);
    const device::DeviceList& list = form.Editor().Link().Devices();
    // Not shown, no frame: the loop turns, the list waits.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QVERIFY(!list.Started());
    QCOMPARE(list.Count(), 0);

    // The window and its last control paint before the list starts.
    FirstPaintWatch window(form, list);
    FirstPaintWatch lastLed(*form.Led(7, 7), list);
    form.show();
    QVERIFY(DeviceListStarted(form));
    QVERIFY(window.Painted);
    QVERIFY(lastLed.Painted);
    QVERIFY(!window.ListStartedThen);
    QVERIFY(!lastLed.ListStartedThen);
    // Then the whole list is there, and still nothing was opened or sent.
    QCOMPARE(list.Count(), 1);
    QCOMPARE(backend->Opens(matrix), 0);
    QVERIFY(backend->Writes().empty());
}

void LedsWindowTest::layoutFollowsTheGrid()
{
    LedsWidgetFixture w;
    QVERIFY(w.Ready());
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            qt::LedButtonWidget* led = w.Form.Led(c, r);
            // Led() takes the column first, then the row. The cells touch without gaps: Led(3, 5)
            // has its corner at x 8 + 69 = 77 and y 8 + 110 = 118.
            QCOMPARE(led->geometry(), QRect(8 + 23 * c, 8 + 22 * r, 23, 22));
            // geometry() is relative to the parent, so the numbers above are window coordinates
            // only while the LED is a direct child of the window.
            QCOMPARE(led->parentWidget(), &w.Form);
        }
        // A field is 21 high in rows 22 apart, which leaves one pixel between neighbours. The LEDs
        // end at 8 + 23 * 8 = 192, 12 pixels before the fields.
        QCOMPARE(w.Form.Field(r)->geometry(), QRect(204, 8 + 22 * r, 22, 21));
        QCOMPARE(w.Form.Field(r)->maxLength(), 2);
    }
    // The expected captions and boxes come from the layout table itself, so this loop checks that
    // the buttons follow the table, not which numbers stand in it.
    for (const editor::form_layout::PushButton& entry : editor::form_layout::kPushButtons) {
        QPushButton* button = w.Form.PushButton(entry.Does);
        // QVERIFY leaves the function when it fails, so a missing button is reported here and not
        // dereferenced below.
        QVERIFY(button);
        const editor::form_layout::Box& b = entry.Bounds;
        QCOMPARE(button->text(), QString::fromLatin1(entry.Caption));
        QCOMPARE(button->geometry(), QRect(b.Left, b.Top, b.Width, b.Height));
    }
    QCOMPARE(w.Form.ClearAll, w.Form.PushButton(editor::form_layout::Command::ClearAll));
    QCOMPARE(w.Form.SetAll, w.Form.PushButton(editor::form_layout::Command::SetAll));
    QCOMPARE(w.Form.Read, w.Form.PushButton(editor::form_layout::Command::Read));
}

void LedsWindowTest::windowIsFixedWithoutMaximise()
{
    LedsWidgetFixture w;
    QVERIFY(w.Ready());
    QCOMPARE(w.Form.windowTitle(), QStringLiteral("LEDs"));
    // The fields end at 204 + 22 = 226, and 8 more pixels make 234. Equal minimum and maximum
    // sizes are what keeps the user from resizing.
    QCOMPARE(w.Form.size(), QSize(234, 234));
    QCOMPARE(w.Form.minimumSize(), QSize(234, 234));
    QCOMPARE(w.Form.maximumSize(), QSize(234, 234));
    const Qt::WindowFlags flags = w.Form.windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // Qt::Dialog contains the Qt::Window bit, which a plain top-level window has too. It is masked
    // out so that only the dialog's own bit is tested.
    QVERIFY(!(flags & Qt::Dialog & ~Qt::Window));
    QCOMPARE(w.Form.font().pixelSize(), 11);
}

void LedsWindowTest::focusStartsInRowZeroWithItsTextSelected()
{
    LedsWidgetFixture w;
    // Qt reports a focus widget only for an active window; without this wait focusWidget() could
    // still be null.
    QVERIFY(QTest::qWaitForWindowActive(&w.Form));
    QCOMPARE(QApplication::focusWidget(), w.Form.Field(0));
    QCOMPARE(w.Form.Field(0)->selectedText(), QStringLiteral("00"));
}

void LedsWindowTest::tabVisitsFieldsThenButtonsAndSelects()
{
    LedsWidgetFixture w;
    QVERIFY(QTest::qWaitForWindowActive(&w.Form));
    QList<QWidget*> expected;
    for (int r = 1; r < 8; ++r)
        expected << w.Form.Field(r);
    // Row 0's field comes last and closes the ring: 7 fields, 3 buttons and the first field again
    // make 11 presses of Tab.
    expected << w.Form.ClearAll << w.Form.SetAll << w.Form.Read << w.Form.Field(0);
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
        // The cast gives null for the push buttons, which have no text to select.
        if (auto* field = qobject_cast<QLineEdit*>(next))
            QCOMPARE(field->selectedText(), field->text());
    }
    // Back with Shift+Tab into "Read", then into row 7's field, selected as well.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w.Form.Read);
    // From "Read" the three steps back lead over SetAll and ClearAll to row 7.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w.Form.Field(7));
    QCOMPARE(w.Form.Field(7)->selectedText(), QStringLiteral("00"));
    // Moving the focus and selecting text change no row, so nothing may be sent.
    QVERIFY(w.Backend->Writes().empty());
}

void LedsWindowTest::clickIntoFieldPlacesTheCaret()
{
    LedsWidgetFixture w;
    QVERIFY(QTest::qWaitForWindowActive(&w.Form));
    qt::RowFieldWidget* field = w.Form.Field(3);
    // Sent to the native window instead of the field, so Qt itself has to find the widget under
    // the point.
    QTest::mouseClick(w.Form.windowHandle(), Qt::LeftButton, {}, field->geometry().center());
    QCOMPARE(QApplication::focusWidget(), field);
    // Unlike Tab, a click must not select the text, or the next key would replace both digits
    // instead of editing at the caret.
    QVERIFY(!field->hasSelectedText());
}

void LedsWindowTest::pushButtonsTakeSpaceAndEnter_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("space") << int(Qt::Key_Space);
    // Qt has two codes here: Key_Return for the main key and Key_Enter for the one on the keypad.
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("enter") << int(Qt::Key_Enter);
}

void LedsWindowTest::pushButtonsTakeSpaceAndEnter()
{
    QFETCH(int, key);
    LedsWidgetFixture w({Matrix()});
    QVERIFY(QTest::qWaitForWindowActive(&w.Form));
    w.Form.SetAll->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.Form.SetAll, Qt::Key(key));
    // Exactly one report: a push button sends once, where a click on an LED sends twice.
    QCOMPARE(w.SentTo(0), (Reports{ReportBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}));
    QCOMPARE(w.LitRow(7), 0xFF);
}

void LedsWindowTest::enterInFieldAndEscapeDoNothing()
{
    LedsWidgetFixture w({Matrix()});
    QVERIFY(QTest::qWaitForWindowActive(&w.Form));
    // A default button would react to Return even with the focus in a field, and its report would
    // show up in the writes below.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(w.Form.Field(0), key);
    w.Form.Read->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.Form.Read, Qt::Key_Escape);
    QVERIFY(w.Form.isVisible());
    QVERIFY(w.Backend->Writes().empty());
    QCOMPARE(w.FieldTexts(), QStringList(8, QStringLiteral("00")));
}

void LedsWindowTest::closingSendsNothing()
{
    LedsWidgetFixture w({Matrix()});
    QVERIFY(w.Ready());
    // Lights an LED first, so there is something a closing window could turn off. Its own reports
    // are then dropped, and whatever is left comes from closing.
    w.ClickLed(0, 0);
    w.Backend->ClearWrites();
    QVERIFY(w.Form.close());
    QCoreApplication::processEvents();
    QVERIFY(w.Backend->Writes().empty());
}

void LedsWindowTest::clickLightsLedAndSendsTwiceToEveryMatrix()
{
    LedsWidgetFixture w({Matrix(), Matrix(0x015F)});
    QVERIFY(w.Ready());
    w.ClickLed(3, 2);
    QVERIFY(w.Form.Led(3, 2)->Down());
    // Column 3 is bit 3: 1 << 3 = 0x08.
    QCOMPARE(w.LitRow(2), 0x08);
    QCOMPARE(w.Form.Field(2)->text(), QStringLiteral("08"));
    // Row 2 is at index 3, because one byte comes before the rows.
    QCOMPARE(w.Form.Editor().Shown().Report()[3], 0x08);

    const Bytes sent = ReportBytes({0, 0, 0x08});
    using Sent = device::MemoryHidBackend::Sent;
    // The order matters: two whole passes over the devices (first, second, first, second), not two
    // reports in a row to each.
    const std::vector<Sent> expected = {
        {w.Devices[0], sent}, {w.Devices[1], sent}, {w.Devices[0], sent}, {w.Devices[1], sent}};
    QCOMPARE(w.Backend->Writes(), expected);

    w.ClickLed(3, 2); // and off again
    QCOMPARE(w.LitRow(2), 0);
    QCOMPARE(w.Form.Field(2)->text(), QStringLiteral("00"));
    QCOMPARE(w.SentTo(1).back(), ReportBytes({}));
}

void LedsWindowTest::nonMatchingDevicesGetNothing()
{
    // Each entry misses in one respect: the vendor, a product id just below the range, one just
    // above it, or 0x81 instead of 0x80 in the collection. The range's ends, 0x0140 and 0x015F,
    // receive reports in other tests.
    const DeviceSpec others[] = {
        {0x07C1, 0x0140, device::MemoryHidBackend::Collection(0x80, 9, 9)},
        {device::kLedMatrix.VendorId, 0x013F, device::MemoryHidBackend::Collection(0x80, 9, 9)},
        {device::kLedMatrix.VendorId, 0x0160, device::MemoryHidBackend::Collection(0x80, 9, 9)},
        {device::kLedMatrix.VendorId, 0x0150, device::MemoryHidBackend::Collection(0x81, 9, 9)},
    };
    // The matrix stands in the middle, at index 2, so devices that do not match come both before
    // and after it.
    LedsWidgetFixture w({others[0], others[1], Matrix(), others[2], others[3]});
    QVERIFY(w.Ready());
    w.ClickLed(0, 0);
    QCOMPARE(w.SentTo(2).size(), std::size_t{2});
    for (int i : {0, 1, 3, 4}) {
        QVERIFY(w.SentTo(i).empty());
        QCOMPARE(w.Backend->Opens(w.Devices[i]), 0);
    }
    // Only the device of the right vendor and product was asked what it is.
    QCOMPARE(w.Backend->CapabilityQueries(w.Devices[0]), 0);
    QCOMPARE(w.Backend->CapabilityQueries(w.Devices[1]), 0);
    QCOMPARE(w.Backend->CapabilityQueries(w.Devices[3]), 0);
    // Asked once although the click makes two passes, and without being opened.
    QCOMPARE(w.Backend->CapabilityQueries(w.Devices[4]), 1);
}

void LedsWindowTest::releaseOutsideOrOtherButtonsDoNothing()
{
    LedsWidgetFixture w({Matrix()});
    QVERIFY(w.Ready());
    qt::LedButtonWidget* led = w.Form.Led(4, 4);
    QSignalSpy clicks(led, &QAbstractButton::clicked);

    QTest::mousePress(w.Form.windowHandle(), Qt::LeftButton, {}, w.LedPosition(4, 4));
    // isDown() is Qt's held look while the mouse button is pressed; Down() is whether the LED is
    // lit. Only a completed click changes the second.
    QVERIFY(led->isDown()); // held look while the pointer is over it
    // The pressed LED keeps receiving the mouse until the release, so the LED under the pointer at
    // (6, 6) sees no click either.
    QTest::mouseMove(w.Form.windowHandle(), w.LedPosition(6, 6));
    QVERIFY(!led->isDown());
    QTest::mouseRelease(w.Form.windowHandle(), Qt::LeftButton, {}, w.LedPosition(6, 6));
    QVERIFY(!led->Down());
    QVERIFY(!w.Form.Led(6, 6)->Down());

    w.ClickLed(4, 4, Qt::RightButton);
    w.ClickLed(4, 4, Qt::MiddleButton);
    QVERIFY(!led->Down());
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(w.FieldTexts(), QStringList(8, QStringLiteral("00")));
    QVERIFY(w.Backend->Writes().empty());
}

void LedsWindowTest::doubleClickTogglesTwice()
{
    LedsWidgetFixture w({Matrix()});
    QVERIFY(w.Ready());
    QSignalSpy clicks(w.Form.Led(1, 5), &QAbstractButton::clicked);
    // Qt Test sends press, release, double-click press and release, which a button counts as two
    // clicks.
    QTest::mouseDClick(w.Form.windowHandle(), Qt::LeftButton, {}, w.LedPosition(1, 5));
    QCOMPARE(clicks.count(), 2);
    QVERIFY(!w.Form.Led(1, 5)->Down());
    QCOMPARE(w.Form.Field(5)->text(), QStringLiteral("00"));
    const Bytes lit = ReportBytes({0, 0, 0, 0, 0, 0x02});
    // Column 1 in row 5 is 0x02 in the sixth row byte. The first click sends it twice, the second
    // sends the dark grid twice.
    QCOMPARE(w.SentTo(0), (Reports{lit, lit, ReportBytes({}), ReportBytes({})}));
}

void LedsWindowTest::clickingLedLeavesTheFocusWhereItWas()
{
    LedsWidgetFixture w({Matrix()});
    QVERIFY(QTest::qWaitForWindowActive(&w.Form));
    // Row 6 is not where the focus starts, so finding it there afterwards shows that the click
    // left it alone.
    w.Form.Field(6)->setFocus(Qt::TabFocusReason);
    w.ClickLed(2, 1);
    QVERIFY(w.Form.Led(2, 1)->Down());
    QCOMPARE(QApplication::focusWidget(), w.Form.Field(6));
    QCOMPARE(w.Form.Led(2, 1)->focusPolicy(), Qt::NoFocus);
}

void LedsWindowTest::settingDownFromCodeRunsNoHandler()
{
    LedsWidgetFixture w({Matrix()});
    QVERIFY(w.Ready());
    // SetDown() sets a state and does not toggle, so the second call leaves the LED lit. It
    // touches neither the field nor the devices; a caller has to bring those in line itself.
    w.Form.Led(5, 3)->SetDown(true);
    w.Form.Led(5, 3)->SetDown(true);
    QVERIFY(w.Form.Led(5, 3)->Down());
    QVERIFY(!w.Form.Led(4, 3)->Down()); // no LED releases another
    QCOMPARE(w.Form.Field(3)->text(), QStringLiteral("00"));
    QVERIFY(w.Backend->Writes().empty());
}

void LedsWindowTest::typedTextSetsTheRow_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::newRow("single digit") << "F" << 0x0F;
    QTest::newRow("lower case kept") << "a5" << 0xA5;
    QTest::newRow("upper case") << "3C" << 0x3C;
    // From here on, one character that is no hex digit makes the whole text count as 0: "1G" is
    // not 1, and blanks and signs are not stripped.
    QTest::newRow("G") << "G" << 0;
    QTest::newRow("1G") << "1G" << 0;
    QTest::newRow("leading blank") << " 1" << 0;
    QTest::newRow("trailing blank") << "1 " << 0;
    QTest::newRow("minus") << "-1" << 0;
    QTest::newRow("x1") << "x1" << 0;
}

void LedsWindowTest::typedTextSetsTheRow()
{
    QFETCH(QString, typed);
    QFETCH(int, value);
    LedsWidgetFixture w({Matrix()});
    QVERIFY(w.Ready());
    w.ClickLed(7, 4); // row 4 starts at 0x80, so a value of 0 is a change
    w.Backend->ClearWrites();

    qt::RowFieldWidget* field = w.Form.Field(4);
    field->setFocus(Qt::TabFocusReason); // selects "80"
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), typed);
    QCOMPARE(w.LitRow(4), value);
    QCOMPARE(w.Form.Editor().Shown().Report()[5], value);
    // One send for each change of the text.
    const Reports sent = w.SentTo(0);
    // The first character replaces the selected "80" and the second is added to it, so "1G" sends
    // 0x01 and then 0x00. Only the last report is compared with the expected value.
    QCOMPARE(int(sent.size()), typed.size());
    QCOMPARE(int(sent.back()[5]), value);
}

void LedsWindowTest::clickStartsFromTheFieldsValue_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text counting 0") << "zz" << 3 << "08";
    // 0xA5 with bit 0 switched off is 0xA4. The click rewrites the field, so the lower case goes
    // as well.
    QTest::newRow("lower case") << "a5" << 0 << "A4";
    // A single digit is the low half of the row: 0x0F with bit 7 added is 0x8F.
    QTest::newRow("single digit") << "F" << 7 << "8F";
}

void LedsWindowTest::clickStartsFromTheFieldsValue()
{
    QFETCH(QString, typed);
    QFETCH(int, column);
    QFETCH(QString, shown);
    LedsWidgetFixture w({Matrix()});
    QVERIFY(w.Ready());
    w.Form.Field(2)->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(w.Form.Field(2), typed);
    w.Backend->ClearWrites();
    w.ClickLed(column, 2);
    QCOMPARE(w.Form.Field(2)->text(), shown);
    const int value = shown.toInt(nullptr, 16);
    QCOMPARE(w.LitRow(2), value);
    QCOMPARE(w.SentTo(0),
             (Reports{ReportBytes({0, 0, std::uint8_t(value)}), ReportBytes({0, 0, std::uint8_t(value)})}));
}

void LedsWindowTest::thirdCharacterIsRefused()
{
    LedsWidgetFixture w({Matrix()});
    QVERIFY(w.Ready());
    qt::RowFieldWidget* field = w.Form.Field(1);
    // Focus by mouse selects nothing. With Qt::TabFocusReason the "00" would be selected, and the
    // key below would replace it instead of being refused.
    field->setFocus(Qt::MouseFocusReason);
    field->setCursorPosition(2);
    QTest::keyClick(field, Qt::Key_1);
    QCOMPARE(field->text(), QStringLiteral("00"));
    QVERIFY(w.Backend->Writes().empty());

    // Emptying the field is a change: the row goes out as 0.
    field->selectAll();
    // An empty field counts as 0, which the row already was. The report goes out because the text
    // changed, not because the value did.
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(field->text(), QString());
    QCOMPARE(w.SentTo(0), (Reports{ReportBytes({})}));
}

void LedsWindowTest::retypingTheSameValueStillSends()
{
    LedsWidgetFixture w({Matrix()});
    QVERIFY(w.Ready());
    qt::RowFieldWidget* field = w.Form.Field(0);
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(field, "0F");
    w.Backend->ClearWrites();
    // Selects just the second character, so that typing "f" over "F" is a single change from "0F"
    // to "0f".
    field->setSelection(1, 1);
    QTest::keyClicks(field, "f");
    QCOMPARE(field->text(), QStringLiteral("0f"));
    QCOMPARE(w.LitRow(0), 0x0F);
    QCOMPARE(w.SentTo(0), (Reports{ReportBytes({0x0F})}));
}

void LedsWindowTest::setAllSendsOnceAndKeepsUnchangedRows()
{
    LedsWidgetFixture w({Matrix()});
    QVERIFY(w.Ready());
    w.Form.Field(6)->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(w.Form.Field(6), "ff");
    w.Backend->ClearWrites();

    QTest::mouseClick(w.Form.SetAll, Qt::LeftButton);
    const Bytes allLit = ReportBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    QCOMPARE(w.SentTo(0), (Reports{allLit}));
    QStringList expected(8, QStringLiteral("FF"));
    // Row 6 already had the value 0xFF, so its text stays as typed; the other fields are rewritten
    // in upper case.
    expected[6] = QStringLiteral("ff");
    QCOMPARE(w.FieldTexts(), expected);

    // All lit already: no LED changes, texts stay, still exactly one report.
    w.Form.Field(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(w.Form.Field(1), "fF");
    w.Backend->ClearWrites();
    QTest::mouseClick(w.Form.SetAll, Qt::LeftButton);
    QCOMPARE(w.SentTo(0), (Reports{allLit}));
    QCOMPARE(w.Form.Field(1)->text(), QStringLiteral("fF"));
}

void LedsWindowTest::clearAllSendsOnceAndKeepsUnchangedRows()
{
    LedsWidgetFixture w({Matrix()});
    QVERIFY(w.Ready());
    w.ClickLed(0, 0);
    w.ClickLed(5, 3);
    w.Form.Field(4)->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(w.Form.Field(4), "0");
    w.Form.Field(5)->setFocus(Qt::TabFocusReason);
    // The focus selected "00", so one Delete empties the field.
    QTest::keyClick(w.Form.Field(5), Qt::Key_Delete);
    w.Backend->ClearWrites();

    QTest::mouseClick(w.Form.ClearAll, Qt::LeftButton);
    QCOMPARE(w.SentTo(0), (Reports{ReportBytes({})}));
    // Rows 0 and 3 go from "01" and "20" to "00". Rows 4 and 5 were 0 before, so "0" and the empty
    // text stay.
    QCOMPARE(w.FieldTexts(), (QStringList{"00", "00", "00", "00", "0", "", "00", "00"}));
    for (int r = 0; r < 8; ++r)
        QCOMPARE(w.LitRow(r), 0);
}

void LedsWindowTest::reportLengthFollowsEachDevice_data()
{
    QTest::addColumn<int>("outputLength");
    QTest::addColumn<int>("received");
    QTest::newRow("9 bytes") << 9 << 9;
    QTest::newRow("17 bytes") << 17 << 17;
    QTest::newRow("no output report") << 0 << 0;
    QTest::newRow("longer than the buffer: zeros past it") << 70 << 70;
}

void LedsWindowTest::reportLengthFollowsEachDevice()
{
    QFETCH(int, outputLength);
    QFETCH(int, received);
    LedsWidgetFixture w({Matrix(0x0140, 9, std::uint16_t(outputLength))});
    QVERIFY(w.Ready());
    w.ClickLed(1, 0);
    const Reports sent = w.SentTo(0);
    // A device with an output length of 0 gets no report at all, not one of no bytes.
    if (received == 0) {
        QVERIFY(sent.empty());
        return;
    }
    // Column 1 in row 0 is 0x02 in the second byte, and the rest is zeros up to the device's own
    // length: 68 of them for 70 bytes. Both passes use that length.
    QCOMPARE(sent, (Reports{ReportBytes({0x02}, std::size_t(received)), ReportBytes({0x02}, std::size_t(received))}));
}

void LedsWindowTest::refusedDevicesDoNotStopTheOthers()
{
    LedsWidgetFixture w({Matrix(), Matrix(), Matrix()});
    QVERIFY(w.Ready());
    // The two devices that refuse come first, so a pass that stopped at a failure would never
    // reach the third.
    w.Backend->RefuseOpen(w.Devices[0], EBUSY);
    w.Backend->RefuseWrite(w.Devices[1], EPIPE);
    w.ClickLed(0, 7);
    QVERIFY(w.SentTo(0).empty());
    QVERIFY(w.SentTo(1).empty());
    QCOMPARE(w.SentTo(2).size(), std::size_t{2});
    // The second device could be opened and only its write failed; its connection must be closed
    // all the same.
    QCOMPARE(w.Backend->OpenConnections(), 0);
}

void LedsWindowTest::hotPlugChangesOnlyTheNextPass()
{
    LedsWidgetFixture w({Matrix(), Matrix(0x0141), Matrix(0x0142)});
    QVERIFY(w.Ready());
    const std::string late =
        w.Backend->Plug(device::kLedMatrix.VendorId, 0x0143, device::MemoryHidBackend::Collection(0x80, 9, 9));
    // Lets the loop deliver the arrival, so that the list knows of the new device before it is
    // counted.
    QCoreApplication::processEvents();
    QCOMPARE(w.Form.Editor().Link().Devices().Count(), 4);
    QVERIFY(w.Backend->Writes().empty()); // arrival alone sends nothing

    w.Backend->Unplug(w.Devices[1]);
    QCoreApplication::processEvents();
    w.ClickLed(2, 2);
    std::vector<std::string> order;
    for (const auto& sent : w.Backend->Writes())
        order.push_back(sent.Device);
    // The device that left is skipped, the others keep their order and the newcomer comes last, in
    // both passes of the click.
    QCOMPARE(order, (std::vector<std::string>{w.Devices[0], w.Devices[2], late, w.Devices[0], w.Devices[2], late}));
}

// QTEST_MAIN creates the QApplication that widgets cannot do without, then runs the slots.
QTEST_MAIN(LedsWindowTest)
#include "test_leds_window.moc"
