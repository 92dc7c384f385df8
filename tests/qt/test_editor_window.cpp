// The LEDs window as an editor: the form in its place, the menu bar's
// shortcuts, undo, transforms, frames, play, the clipboard and files,
// driven by real input; asserting on what the emulated matrices receive,
// in order.

#include "tests/qt/editor_window_fixture.h"

#include <QClipboard>
#include <QFileDialog>
#include <QInputDialog>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QStatusBar>
#include <QUrl>

#include <sys/stat.h>

namespace {

using animation::MatrixRows;

// Each test drives its own editor window and compares three views of the work: the document's
// frames, the controls, and the reports held by the in-memory matrices. Opening files and
// preparing frames also sends reports, so ClearSent comes just before the step whose reports are
// compared. Dialogs wait in an event loop of their own and block the call that opens them, so a
// ModalAnswer is made before that call. ScratchPath files share one folder for the whole run,
// hence a different name in each test.
constexpr MatrixRows kBlank{};
// Row 0 first, bit 0 the leftmost LED: 0x66 lights columns 1, 2, 5 and 6. The paste and start-up
// tests spell the same bytes as text, so change them together.
constexpr MatrixRows kHeart{0x66, 0xFF, 0xFF, 0xFF, 0x7E, 0x3C, 0x18, 0x00};

// A play file whose single lit LED walks along row 0, columns 0, 1 and 2, so that a report tells
// which frame it came from.
QByteArray ThreeFrames(int holdMs)
{
    // One arg call fills all three markers, since QString replaces every occurrence of the
    // lowest-numbered one: 400 puts @400 on each line.
    return QStringLiteral("01 00 00 00 00 00 00 00 @%1\n02 00 00 00 00 00 00 00 @%1\n"
                          "04 00 00 00 00 00 00 00 @%1\n")
        .arg(holdMs)
        .toLatin1();
}

// A frame with rows 1 to 7 dark; most expected patterns here need nothing else.
MatrixRows Row0(std::uint8_t value)
{
    MatrixRows rows{};
    rows[0] = value;
    return rows;
}

} // namespace

class EditorWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so text copied by one test
    // cannot be pasted by the next.
    void init() { QApplication::clipboard()->clear(); }

    void formKeepsItsPlaceFocusAndSilence();
    void menuBarHasEveryCommand();
    void shortcutsWorkWhileAFieldHasTheFocus();

    void undoAfterAClickSendsThePatternBefore();
    void typingInAFieldUndoesInOneStep();
    void transformsSendTheFrameOnce_data();
    void transformsSendTheFrameOnce();
    void transformOnEveryFrameSendsTheCurrentOnce();

    void framesShowInTheStripAndSwitchingSendsOnce();
    void dragInTheStripMovesTheFrame();
    void stripNamesEachFrameForScreenReaders();
    void tenThousandFramesMakeOneListOfRows();

    void playSendsEachFrameInOrderAndStopsOnTheLast();
    void anEditStopsThePlayFirst();
    void aStalledMatrixHoldsUpNoClickAndItsFailureShows();

    void copyPutsTheFrameAsTextAndPasteTakesFrames();
    void copyAndPasteInAFieldWithASelectionStayInTheField();
    void pasteOfTextThatIsNoFrameChangesNothing();
    void aPicturePastedBecomesAFrame();

    void saveThenOpenGivesTheSameFrames();
    void titleNamesTheFileAndMarksChanges();
    void badFileAtOpenNamesTheLineAndLeavesTheWork();
    void unsavedChangesAreAskedAbout_data();
    void unsavedChangesAreAskedAbout();
    void aFileDroppedOnTheWindowOpens();
    void importTakesAPictureStripAsFramesAndExportWritesThem();
    void openTakesAPictureWithoutSavingOverIt();
    void openRefusesWhatIsNoRegularFile();
    void fileAtStartSendsItsFirstFrameOnce();
    void badFileAtStartLeavesAnEmptyDocument();
};

// Checks that the editor around the form changes neither its layout, its focus order nor what a
// click or a typed digit sends.
void EditorWindowTest::formKeepsItsPlaceFocusAndSilence()
{
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    QCOMPARE(w.Form().size(), QSize(234, 234));
    // Below the menu bar, every control at its place in the form.
    const QPoint formAt = w.Form().mapTo(&w.Window, QPoint(0, 0));
    // The form starts right under the menu bar, with no margin of the window's own.
    QCOMPARE(formAt, QPoint(0, w.Window.menuBar()->height()));
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            // Cells are 23 by 22 from an offset of 8: column 3, row 2 sits at 77, 52.
            QCOMPARE(w.Form().Led(c, r)->geometry(), QRect(8 + 23 * c, 8 + 22 * r, 23, 22));
            QCOMPARE(w.Form().Led(c, r)->focusPolicy(), Qt::NoFocus);
        }
        // The LEDs end at 8 + 8 * 23 = 192; the fields run from 204 to 226, which leaves a margin
        // of 8 in the width of 234.
        QCOMPARE(w.Form().Field(r)->geometry(), QRect(204, 8 + 22 * r, 22, 21));
    }
    QCOMPARE(QApplication::focusWidget(), w.Form().Field(0));
    // The text starts selected, so the first digit typed replaces it.
    QCOMPARE(w.Form().Field(0)->selectedText(), QStringLiteral("00"));
    // Tab goes round the form as ever.
    QList<QWidget*> tabbed;
    // Seven more fields, three push buttons and the step back to row 0 make eleven.
    for (int i = 0; i < 11; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        tabbed << QApplication::focusWidget();
    }
    QList<QWidget*> expected;
    for (int r = 1; r < 8; ++r)
        expected << w.Form().Field(r);
    expected << w.Form().ClearAll << w.Form().SetAll << w.Form().Read << w.Form().Field(0);
    QCOMPARE(tabbed, expected);
    // Qt draws its modified mark in place of [*]; windowTitle returns the text with the marker
    // still in it.
    QCOMPARE(w.Window.windowTitle(), QStringLiteral("LEDs[*]"));
    QVERIFY(!w.Window.isWindowModified());
    QVERIFY(!w.Window.Strip()->isVisible()); // one frame
    // Checked before the first ClearSent, so it covers the start-up too: showing the window sends
    // nothing.
    QVERIFY(w.Backend->Writes().empty());

    // A click still sends twice, a typed change once, Set All once.
    w.ClickLed(3, 2);
    // Column 3 is bit 3, 0x08, in row 2.
    QCOMPARE(w.SentTo(0), (Reports{ReportBytes({0, 0, 0x08}), ReportBytes({0, 0, 0x08})}));
    w.ClearSent();
    w.Type(1, QStringLiteral("F"));
    // A single digit counts as the low one, 0x0F. Row 2 still carries the click's 0x08 because a
    // report holds the whole frame, not just the changed row.
    QCOMPARE(w.SentTo(0), (Reports{ReportBytes({0, 0x0F, 0x08})}));
    w.ClearSent();
    QTest::mouseClick(w.Form().SetAll, Qt::LeftButton);
    QCOMPARE(w.SentTo(0).size(), std::size_t{1});
    // Right and middle buttons do nothing on an LED.
    w.ClearSent();
    QTest::mouseClick(w.Window.windowHandle(), Qt::RightButton, {}, w.LedPosition(0, 0));
    QVERIFY(w.Backend->Writes().empty());
}

void EditorWindowTest::menuBarHasEveryCommand()
{
    EditorWindowFixture w;
    QVERIFY(w.Ready());
    QStringList menus;
    QStringList items;
    for (QAction* menu : w.Window.menuBar()->actions()) {
        // The ampersand marks the mnemonic letter and is no part of the visible name.
        menus << menu->text().remove(QLatin1Char('&'));
        for (QAction* item : menu->menu()->actions())
            if (!item->isSeparator())
                items << item->text().remove(QLatin1Char('&'));
    }
    QCOMPARE(menus, (QStringList{"File", "Edit", "Frames", "Help"}));
    // A missing command fails with its own name as the message. Further items are allowed: the
    // list is what must be there, not all that may be.
    for (const char* wanted : {"New",
                               "Open...",
                               "Save",
                               "Save As...",
                               "Import picture...",
                               "Export...",
                               "Quit",
                               "Undo",
                               "Redo",
                               "Copy",
                               "Paste",
                               "Invert",
                               "Shift up",
                               "Shift down",
                               "Shift left",
                               "Shift right",
                               "Rotate left",
                               "Rotate right",
                               "Flip left-right",
                               "Flip top-bottom",
                               "On every frame",
                               "New frame",
                               "Duplicate",
                               "Delete",
                               "Move earlier",
                               "Move later",
                               "Previous",
                               "Next",
                               "Hold time...",
                               "Play",
                               "Loop",
                               "Keyboard shortcuts",
                               "About LEDs"})
        QVERIFY2(items.contains(QString::fromLatin1(wanted)), wanted);
    const qt::EditorWindowWidget::Actions& a = w.Window.Action();
    // The transforms come in two sets, for the current frame and for every frame, and the sets
    // must be equally long.
    QCOMPARE(a.Every.size(), a.Current.size());
    // Qt's standard keys where there is one.
    QCOMPARE(a.Undo->shortcut(), QKeySequence(QKeySequence::Undo));
    QCOMPARE(a.Save->shortcut(), QKeySequence(QKeySequence::Save));
    QCOMPARE(a.Open->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(a.Quit->shortcut(), QKeySequence(QKeySequence::Quit));
    // Only asked to be there: Qt has no standard Save As key on some platforms, so the window's
    // key is not compared with one.
    QCOMPARE(a.SaveAs->shortcut().isEmpty(), false);
}

// A disabled action ignores its shortcut, and a new document has nothing to undo, so each action
// is enabled by hand before the press.
void EditorWindowTest::shortcutsWorkWhileAFieldHasTheFocus()
{
    // Every shortcut of the menu bar, pressed in row 0's field, reaches its
    // action (the field takes none of them for itself).
    EditorWindowFixture w;
    QVERIFY(w.Ready());
    const qt::EditorWindowWidget::Actions& a = w.Window.Action();
    std::vector<QAction*> actions = {a.Undo, a.Redo, a.NewFrame, a.Duplicate, a.Delete, a.Hold, a.Play};
    for (const auto& [does, action] : a.Current)
        actions.push_back(action);
    for (const auto& [does, action] : a.Every)
        actions.push_back(action);
    for (QAction* action : actions) {
        // Without this, an action that lost its shortcut would have nothing to press.
        QVERIFY2(!action->shortcut().isEmpty(), qPrintable(action->text()));
        // Enabled for the press, left undone: only that it arrives.
        action->setEnabled(true);
        // Exactly one signal is expected: none means the field kept the key or two actions claim
        // it, two would mean it ran twice.
        QSignalSpy triggered(action, &QAction::triggered);
        // The hold's dialog is answered, and so left.
        ModalAnswer cancel([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
        // Earlier actions in the list may have moved the focus, so each press starts from the
        // field again.
        w.Form().Field(0)->setFocus();
        w.Press(action->shortcut());
        QVERIFY2(triggered.count() == 1, qPrintable(action->text()));
        // The same shortcut starts and stops; a play left running would go on under the actions
        // that follow.
        if (action == a.Play)
            w.Press(action->shortcut()); // and stop it again
    }
}

// The later click is undone first. Each undo or redo sends the whole resulting frame once, where a
// click sends twice.
void EditorWindowTest::undoAfterAClickSendsThePatternBefore()
{
    EditorWindowFixture w({Matrix(), Matrix(0x0141)});
    QVERIFY(w.Ready());
    w.ClickLed(3, 2);
    w.ClickLed(0, 0);
    w.ClearSent();
    // The focus is in row 0's field: undo is the document's all the same.
    QCOMPARE(QApplication::focusWidget(), w.Form().Field(0));
    w.Press(QKeySequence::Undo);
    // Undoing the click on 0, 0 leaves the first click's 0x08 in row 2.
    QCOMPARE(w.SentTo(0), (Reports{ReportBytes({0, 0, 0x08})}));
    // Both matrices follow the one document, so they get the same reports.
    QCOMPARE(w.SentTo(1), w.SentTo(0));
    QCOMPARE(w.Form().Field(0)->text(), QStringLiteral("00"));
    QVERIFY(!w.Form().Led(0, 0)->Down());
    w.Press(QKeySequence::Undo);
    // An empty list stands for a frame with all rows dark.
    QCOMPARE(w.SentTo(0).back(), ReportBytes({}));
    QCOMPARE(w.Form().Field(2)->text(), QStringLiteral("00"));
    // Two clicks, two undos: the history is at its start.
    QVERIFY(!w.Window.Action().Undo->isEnabled());
    w.ClearSent();
    w.Press(QKeySequence::Redo);
    // Redo brings back the first click only, so row 0 stays dark.
    QCOMPARE(w.SentTo(0), (Reports{ReportBytes({0, 0, 0x08})}));
    QVERIFY(w.Form().Led(3, 2)->Down());
}

void EditorWindowTest::typingInAFieldUndoesInOneStep()
{
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    w.Type(4, QStringLiteral("3C"));
    // Each digit sends at once: 3 gives 0x03, then C makes it 0x3C.
    QCOMPARE(w.SentTo(0), (Reports{ReportBytes({0, 0, 0, 0, 0x03}), ReportBytes({0, 0, 0, 0, 0x3C})}));
    w.ClearSent();
    w.Press(QKeySequence::Undo);
    // Straight back to the blank frame: the state between the digits, 0x03, is no step of its own.
    QCOMPARE(w.SentTo(0), (Reports{ReportBytes({})}));
    QCOMPARE(w.Form().Field(4)->text(), QStringLiteral("00"));
    QVERIFY(!w.Window.Action().Undo->isEnabled());
}

// Columns are bits, so a move to the right is a move to a higher bit: 0x01 becomes 0x02. Each row
// names the keys and the whole frame expected after them.
void EditorWindowTest::transformsSendTheFrameOnce_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<MatrixRows>("after");
    // From row 0 = 01 (the top left LED).
    QTest::newRow("invert") << QKeySequence(Qt::CTRL | Qt::Key_I)
                            << MatrixRows{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    QTest::newRow("shift right") << QKeySequence(Qt::ALT | Qt::Key_Right) << Row0(0x02);
    QTest::newRow("shift down") << QKeySequence(Qt::ALT | Qt::Key_Down) << MatrixRows{0, 1, 0, 0, 0, 0, 0, 0};
    // The LED in column 0 leaves the matrix and does not come in again at column 7.
    QTest::newRow("shift left: off the edge") << QKeySequence(Qt::ALT | Qt::Key_Left) << kBlank;
    QTest::newRow("flip left-right") << QKeySequence(Qt::CTRL | Qt::Key_H) << Row0(0x80);
    QTest::newRow("flip top-bottom") << QKeySequence(Qt::CTRL | Qt::Key_J) << MatrixRows{0, 0, 0, 0, 0, 0, 0, 1};
    // Clockwise, the top left corner goes to the top right: row 0, bit 7.
    QTest::newRow("rotate right") << QKeySequence(Qt::CTRL | Qt::Key_R) << Row0(0x80);
    // Counter-clockwise, the same corner goes to the bottom left: row 7, bit 0.
    QTest::newRow("rotate left") << QKeySequence(Qt::CTRL | Qt::Key_L) << MatrixRows{0, 0, 0, 0, 0, 0, 0, 1};
}

void EditorWindowTest::transformsSendTheFrameOnce()
{
    QFETCH(QKeySequence, keys);
    QFETCH(MatrixRows, after);
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    // Lights the top left LED, the starting pattern that the data rows assume.
    w.ClickLed(0, 0);
    w.ClearSent();
    w.Press(keys);
    // One report for the whole transform, however many rows it changes.
    QCOMPARE(w.SentTo(0), (Reports{RowsReport(after)}));
    // Fields show two upper-case hexadecimal digits, padded with a zero: 0xFE as FE, 2 as 02.
    for (int r = 0; r < 8; ++r)
        QCOMPARE(w.Form().Field(r)->text(), QStringLiteral("%1").arg(after[r], 2, 16, QLatin1Char('0')).toUpper());
    // And back in one step.
    w.ClearSent();
    w.Press(QKeySequence::Undo);
    // One undo restores all eight rows together.
    QCOMPARE(w.SentTo(0), (Reports{RowsReport(Row0(0x01))}));
}

// Frame 1 is 01 alone and its duplicate becomes 01 01. After the shift the document holds 02 and
// 02 02, yet the matrix gets only the frame being shown.
void EditorWindowTest::transformOnEveryFrameSendsTheCurrentOnce()
{
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    w.ClickLed(0, 0);
    w.Press(QKeySequence(Qt::CTRL | Qt::Key_D)); // duplicate: frame 2 of 2
    w.Type(1, QStringLiteral("1"));
    w.ClearSent();
    w.Press(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Right)); // shift right, every frame
    QCOMPARE(w.SentTo(0), (Reports{ReportBytes({0x02, 0x02})}));
    // The other frame did change, although no report was sent for it.
    QCOMPARE(w.Document().Frames()[0].Rows, Row0(0x02));
    // The current index counts from 0: still the duplicate.
    QCOMPARE(w.Document().Current(), std::size_t{1});
}

void EditorWindowTest::framesShowInTheStripAndSwitchingSendsOnce()
{
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    w.ClickLed(0, 0);
    w.ClearSent();
    w.Press(w.Window.Action().NewFrame->shortcut());
    QCOMPARE(w.Document().Count(), std::size_t{2});
    QCOMPARE(w.Document().Current(), std::size_t{1});
    // The strip appears with the second frame and goes again when one is left.
    QVERIFY(w.Window.Strip()->isVisible());
    // The strip's current row must follow the document in every way of switching: a new frame, a
    // shortcut, a click.
    QCOMPARE(w.Window.Strip()->currentIndex().row(), 1);
    QCOMPARE(w.SentTo(0), (Reports{ReportBytes({})})); // the blank new frame
    QCOMPARE(w.Form().Field(0)->text(), QStringLiteral("00"));

    w.ClearSent();
    w.Press(w.Window.Action().Previous->shortcut());
    // Switching sends the frame switched to, once.
    QCOMPARE(w.SentTo(0), (Reports{RowsReport(Row0(0x01))}));
    QCOMPARE(w.Form().Field(0)->text(), QStringLiteral("01"));
    QCOMPARE(w.Window.Strip()->currentIndex().row(), 0);

    // A click on frame 2 in the strip: shown, sent once; on it again: nothing.
    w.ClearSent();
    QListView* strip = w.Window.Strip();
    // The click needs the item's own place in the viewport, so it is asked of the view rather than
    // computed.
    const QRect second = strip->visualRect(w.Window.Frames().index(1));
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(w.Document().Current(), std::size_t{1});
    QCOMPARE(w.SentTo(0), (Reports{ReportBytes({})}));
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, second.center());
    // Nothing was cleared since the first click, so a size still at 1 shows that the second click
    // sent nothing.
    QCOMPARE(w.SentTo(0).size(), std::size_t{1});
    // Going to a frame is no change to the work.
    w.Press(w.Window.Action().Previous->shortcut());
    // The last thing done was a step to the previous frame, but undo passes over it and takes back
    // the last change.
    w.Press(QKeySequence::Undo); // undoes the new frame
    QCOMPARE(w.Document().Count(), std::size_t{1});
    QVERIFY(!w.Window.Strip()->isVisible());
}

void EditorWindowTest::dragInTheStripMovesTheFrame()
{
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    QVERIFY(w.Window.OpenFile(WriteTextFile(ScratchPath("leds-drag.ledplay"), ThreeFrames(100))));
    w.ClearSent();
    // What the view does with a drag from frame 1 into the gap after frame 3.
    qt::FrameListModel& model = w.Window.Frames();
    // Qt hands the drag data over to the caller, so it is held here and freed at the end of the
    // test.
    std::unique_ptr<QMimeData> drag(model.mimeData({model.index(0)}));
    QVERIFY(drag);
    QVERIFY(model.canDropMimeData(drag.get(), Qt::MoveAction, 3, 0, {}));
    // Row 3 names a gap counted before the move, not a final index. Frame 0 taken out and put in
    // the gap after index 2 ends at index 2: 01 02 04 becomes 02 04 01.
    model.dropMimeData(drag.get(), Qt::MoveAction, 3, 0, {});
    QCOMPARE(w.Document().Frames()[0].Rows, Row0(0x02));
    QCOMPARE(w.Document().Frames()[2].Rows, Row0(0x01));
    QCOMPARE(w.Document().Current(), std::size_t{2}); // the moved frame stays current
    QCOMPARE(w.Window.Strip()->currentIndex().row(), 2);
    // A drop of something else is refused.
    QMimeData text;
    text.setText(QStringLiteral("01"));
    // Plain text is refused even when its digits look like the start of a frame.
    QVERIFY(!model.canDropMimeData(&text, Qt::MoveAction, 0, 0, {}));
}

void EditorWindowTest::stripNamesEachFrameForScreenReaders()
{
    EditorWindowFixture w;
    QVERIFY(w.Ready());
    QVERIFY(w.Window.OpenFile(WriteTextFile(ScratchPath("leds-names.ledplay"),
                                            "01 00 00 00 00 00 00 00\n02 00 00 00 00 00 00 00 @250\n")));
    qt::FrameListModel& model = w.Window.Frames();
    // A frame without a hold of its own is read with 100 ms, and only the current one says so.
    // Frames are numbered from 1.
    QCOMPARE(model.data(model.index(0), Qt::AccessibleTextRole).toString(),
             QStringLiteral("Frame 1 of 2, 100 ms, current"));
    QCOMPARE(model.data(model.index(1), Qt::AccessibleTextRole).toString(), QStringLiteral("Frame 2 of 2, 250 ms"));
    QCOMPARE(w.Window.Strip()->accessibleName(), QStringLiteral("Frames"));
    // The play's state gives the frame in words too, so it is not told by the highlight alone.
    QCOMPARE(w.Window.PlayState()->text(), QStringLiteral("Stopped, frame 1 of 2"));
}

// Guards the strip's cost: its widgets are counted against those of a window with a single frame,
// and the two counts must be equal.
void EditorWindowTest::tenThousandFramesMakeOneListOfRows()
{
    EditorWindowFixture w;
    QVERIFY(w.Ready());
    QByteArray text;
    // Row 0 runs through 00 to ff and round again; the padding keeps two digits, so 10 is written
    // 0a.
    for (int i = 0; i < 10'000; ++i)
        text += QByteArray::number(i % 256, 16).rightJustified(2, '0') + " 00 00 00 00 00 00 00\n";
    QVERIFY(w.Window.OpenFile(WriteTextFile(ScratchPath("leds-10000.ledplay"), text)));
    QCOMPARE(w.Window.Frames().rowCount(), 10'000);
    // A list over the model, no widget per frame.
    QCOMPARE(w.Window.Strip()->findChildren<QWidget*>().size(),
             EditorWindowFixture().Window.Strip()->findChildren<QWidget*>().size());
    // The index counts from 0, so this is the last frame.
    w.Window.Editor().GoToFrame(9'999);
    QCOMPARE(w.Window.Strip()->currentIndex().row(), 9'999);
    // Being current is not enough: the view must also have scrolled so that the item can be seen.
    QVERIFY(
        w.Window.Strip()->viewport()->rect().intersects(w.Window.Strip()->visualRect(w.Window.Frames().index(9'999))));
}

void EditorWindowTest::playSendsEachFrameInOrderAndStopsOnTheLast()
{
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    // Held long enough that no frame's time is over before it is shown
    // (the play skips such a frame), even under valgrind.
    QVERIFY(w.Window.OpenFile(WriteTextFile(ScratchPath("leds-play.ledplay"), ThreeFrames(400))));
    // Opening has already sent the first frame; dropped here, so that the three reports below are
    // the play's own.
    w.ClearSent();
    w.Press(w.Window.Action().Play->shortcut());
    QVERIFY(w.Window.Playing());
    QVERIFY(w.Window.PlayState()->text().startsWith(QStringLiteral("Playing")));
    // The menus stay at hand: the window's loop runs the play.
    QVERIFY(w.Window.Action().Loop->isEnabled());
    // Three frames of 400 ms take about 1.2 s; the limit of 10 s is for slow runs. The wait runs
    // the event loop, which the play needs to go on.
    QVERIFY(QTest::qWaitFor([&] { return !w.Window.Playing(); }, 10000));
    // Each frame once: the play neither repeats the first at its start nor the last at its end.
    QCOMPARE(w.SentTo(0), (Reports{RowsReport(Row0(0x01)), RowsReport(Row0(0x02)), RowsReport(Row0(0x04))}));
    // The last frame shown stays, in the form and the strip.
    QCOMPARE(w.Document().Current(), std::size_t{2});
    QCOMPARE(w.Form().Field(0)->text(), QStringLiteral("04"));
    QCOMPARE(w.Window.Strip()->currentIndex().row(), 2);
    QVERIFY(w.Window.PlayState()->text().startsWith(QStringLiteral("Stopped")));
    // Playing moves the current frame but changes no frame, so there is nothing to save.
    QVERIFY(!w.Window.isWindowModified());
}

// Loops the play, so that it can only end through the click, then checks that nothing is sent
// after it.
void EditorWindowTest::anEditStopsThePlayFirst()
{
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    QVERIFY(w.Window.OpenFile(WriteTextFile(ScratchPath("leds-loop.ledplay"), ThreeFrames(20))));
    w.Window.Action().Loop->setChecked(true);
    w.Press(w.Window.Action().Play->shortcut());
    // Round once, to frame 2 of the second round.
    QVERIFY(QTest::qWaitFor([&] { return w.SentTo(0).size() >= 5; }, 5000));
    QVERIFY(w.Window.Playing());
    w.ClickLed(7, 7);
    // Stopped by the time the click returns, not at the next frame.
    QVERIFY(!w.Window.Playing());
    const std::size_t shown = w.Document().Current();
    // Taken after the click, so its own reports are included and whatever comes later shows as a
    // difference.
    const Reports sent = w.SentTo(0);
    // The click went to the frame the play had left, and nothing came after.
    QTest::qWait(100);
    // The wait of 100 ms spans five holds of 20 ms: a play still running would have added reports.
    QCOMPARE(w.SentTo(0), sent);
    QCOMPARE(w.Document().Current(), shown);
    QVERIFY(animation::Lit(w.Document().CurrentFrame().Rows, 7, 7));
}

// Follows one matrix that takes nothing through three stages: reports held, reports skipped, and
// the failure told. The healthy one must be served at once in each of them.
void EditorWindowTest::aStalledMatrixHoldsUpNoClickAndItsFailureShows()
{
    EditorWindowFixture w({Matrix(0x0140), Matrix(0x0141)});
    QVERIFY(w.Ready());
    w.Backend->Stall(w.Devices[1]);
    w.ClickLed(0, 0);
    w.ClickLed(1, 0);
    // The first matrix got both reports of each click, in order, while the
    // second holds all four, untaken; nothing is said yet.
    QCOMPARE(w.SentTo(0),
             (Reports{ReportBytes({0x01}), ReportBytes({0x01}), ReportBytes({0x03}), ReportBytes({0x03})}));
    QVERIFY(w.SentTo(1).empty());
    // Two clicks of two reports each reach the limit of four held for one matrix.
    QCOMPARE(w.Backend->WritesInFlight(w.Devices[1]), 4);
    // Slow is not yet failed: the status stays empty while the reports are merely waiting.
    QVERIFY(w.Window.DeviceState()->text().isEmpty());
    // A third click skips it and still serves the first at once.
    w.ClickLed(2, 0);
    // Four reports and two more for the healthy matrix, while the other stays at four rather than
    // queueing further.
    QCOMPARE(w.SentTo(0).size(), std::size_t{6});
    QCOMPARE(w.Backend->WritesInFlight(w.Devices[1]), 4);

    // The system gives up on it: the window says so once the loop hears of it.
    w.Backend->RefuseWrite(w.Devices[1], ETIMEDOUT);
    w.Backend->Release(w.Devices[1]);
    // The failure arrives through the event loop, so the text cannot be expected right after the
    // release.
    QVERIFY(QTest::qWaitFor([&] { return !w.Window.DeviceState()->text().isEmpty(); }, 5000));
    // Matrices are numbered from 1 for the user: this is Devices[1].
    QCOMPARE(w.Window.DeviceState()->text(), QStringLiteral("Matrix 2 is not taking reports"));
    QVERIFY(w.SentTo(1).empty());
    // Neither the healthy matrix nor the failed one is left open.
    QCOMPARE(w.Backend->OpenConnections(), 0);
}

void EditorWindowTest::copyPutsTheFrameAsTextAndPasteTakesFrames()
{
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    w.Type(0, QStringLiteral("18"));
    // With text selected, Copy would belong to the field, so the selection is dropped to copy the
    // frame.
    w.Form().Field(0)->deselect();
    w.Press(QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("18 00 00 00 00 00 00 00\n"));

    // One frame pastes into the current one and sends it once.
    w.ClearSent();
    QApplication::clipboard()->setText(QStringLiteral("66 FF FF FF 7E 3C 18 00"));
    w.Press(QKeySequence::Paste);
    // Pasting one frame replaces the current frame's rows, and the count stays at one.
    QCOMPARE(w.SentTo(0), (Reports{RowsReport(kHeart)}));
    QCOMPARE(w.Document().Count(), std::size_t{1});
    // Several, as a play file holds them, become frames after it.
    QApplication::clipboard()->setText(
        QStringLiteral("# two\r\n01 00 00 00 00 00 00 00 @50\r\n\r\n0200000000000000\r\n"));
    // The text mixes what a play file allows: a comment, CRLF line ends, an empty line, and a
    // frame written without spaces. Two frames come out of it, so one becomes three.
    w.Press(QKeySequence::Paste);
    QCOMPARE(w.Document().Count(), std::size_t{3});
    QCOMPARE(w.Document().Frames()[1], (animation::Frame{Row0(0x01), std::chrono::milliseconds(50)}));
    // No hold in the text stays no hold; it is not filled with a default, which a later save would
    // then write out.
    QCOMPARE(w.Document().Frames()[2], (animation::Frame{Row0(0x02), std::nullopt}));
    // The frames chosen in the strip copy as lines.
    QListView* strip = w.Window.Strip();
    // Selects the first two of the three frames, whichever one is current.
    strip->selectionModel()->select(QItemSelection(w.Window.Frames().index(0), w.Window.Frames().index(1)),
                                    QItemSelectionModel::ClearAndSelect);
    w.Window.Action().Copy->trigger();
    // A line gets its @ part only when the frame has a hold of its own.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("66 FF FF FF 7E 3C 18 00\n01 00 00 00 00 00 00 00 @50\n"));
}

// The counterpart of the frame copy: a selection in the focused field keeps both shortcuts there.
void EditorWindowTest::copyAndPasteInAFieldWithASelectionStayInTheField()
{
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    w.Type(2, QStringLiteral("A5"));
    w.Form().Field(2)->selectAll();
    w.Press(QKeySequence::Copy);
    // The two digits alone, not the line of eight bytes that copying the frame gives.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("A5"));
    w.ClearSent();
    QApplication::clipboard()->setText(QStringLiteral("7"));
    w.Type(5, QString()); // row 5 with its text selected
    w.Press(QKeySequence::Paste);
    // The field keeps the text as pasted, without a leading zero, while the report carries it as
    // 0x07.
    QCOMPARE(w.Form().Field(5)->text(), QStringLiteral("7"));
    // Row 2 keeps its A5, since the whole frame is sent; the paste counts as one change and sends
    // once.
    QCOMPARE(w.SentTo(0), (Reports{ReportBytes({0, 0, 0xA5, 0, 0, 0x07})}));
    QCOMPARE(w.Document().Count(), std::size_t{1});
}

// The first line is a good frame and the second is not. Nothing of it may be taken, or the user
// would be left with half a paste.
void EditorWindowTest::pasteOfTextThatIsNoFrameChangesNothing()
{
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    w.ClickLed(1, 1);
    w.ClearSent();
    const std::vector<animation::Frame> before = w.Document().Frames();
    QApplication::clipboard()->setText(QStringLiteral("01 00 00 00 00 00 00 00\nhello\n"));
    // Made before the paste, which does not return until its message box is closed.
    ModalAnswer ok(ModalAnswer::Press(QMessageBox::Ok));
    w.Form().Field(0)->deselect();
    w.Press(QKeySequence::Paste);
    QVERIFY(ok.Answered);
    // The message must name the line, counted from 1.
    QVERIFY2(ok.Text.contains(QStringLiteral("line 2")), qPrintable(ok.Text));
    QCOMPARE(w.Document().Frames(), before);
    // Looks at all the matrices' reports: a refused paste does not even send the old frame again.
    QVERIFY(w.Backend->Writes().empty());
}

void EditorWindowTest::aPicturePastedBecomesAFrame()
{
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    // A dark picture, four times the matrix's size, with its LED at row 3,
    // column 2 lit: fitted, as Import fits a picture of another size.
    QImage picture(32, 32, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    picture.fill(Qt::black);
    // Each LED covers 32 / 8 = 4 pixels a side, so y 12 to 15 is row 3 and x 8 to 11 is column 2.
    for (int y = 12; y < 16; ++y)
        for (int x = 8; x < 12; ++x)
            picture.setPixel(x, y, qRgb(255, 255, 255));
    QApplication::clipboard()->setImage(picture);
    w.ClearSent();
    w.Form().Field(0)->deselect();
    w.Press(QKeySequence::Paste);
    // Column 2 is bit 2, 0x04, in row 3.
    const MatrixRows lit{0, 0, 0, 0x04, 0, 0, 0, 0};
    QCOMPARE(w.Document().CurrentFrame().Rows, lit);
    QCOMPARE(w.SentTo(0), (Reports{RowsReport(lit)}));
}

// Takes two frames, one with a hold, through Hold, Save As, New and Open by their real dialogs,
// and expects equal frames at the end.
void EditorWindowTest::saveThenOpenGivesTheSameFrames()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    w.ClickLed(0, 0);
    w.Press(w.Window.Action().Duplicate->shortcut());
    w.Type(7, QStringLiteral("81"));
    // The dialog is answered from a timer inside its own loop; accept lets the blocked shortcut
    // press return.
    ModalAnswer hold([](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        dialog->setIntValue(250);
        dialog->accept();
    });
    w.Press(w.Window.Action().Hold->shortcut());
    QVERIFY(hold.Answered);
    const std::vector<animation::Frame> frames = w.Document().Frames();
    // The hold went to the duplicate, the current frame at index 1.
    QCOMPARE(frames[1].Hold, std::optional(std::chrono::milliseconds(250)));

    // Save As, by its dialog, into a name without the extension.
    ModalAnswer name(ModalAnswer::Choose(folder.filePath("pair")));
    w.Press(w.Window.Action().SaveAs->shortcut());
    QVERIFY(name.Answered);
    // The window adds .ledplay to a name typed without an extension.
    const QString path = folder.filePath("pair.ledplay");
    // The first frame has no hold, so its line has no @ part.
    QCOMPARE(ReadTextFile(path), QByteArray("01 00 00 00 00 00 00 00\n01 00 00 00 00 00 00 81 @250\n"));
    QCOMPARE(w.Window.FilePath(), path);
    QVERIFY(!w.Window.isWindowModified());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"pair.ledplay"}); // nothing left beside it

    // New (no question: saved), then Open by its dialog.
    w.Press(QKeySequence::New);
    // No answer is armed for New: with the work saved it goes ahead and leaves one frame.
    QCOMPARE(w.Document().Count(), std::size_t{1});
    QCOMPARE(w.Window.windowTitle(), QStringLiteral("LEDs[*]"));
    w.ClearSent();
    ModalAnswer open(ModalAnswer::Choose(path));
    w.Press(QKeySequence::Open);
    QVERIFY(open.Answered);
    // Compares the holds as well as the rows, the missing one included.
    QCOMPARE(w.Document().Frames(), frames);
    QCOMPARE(w.SentTo(0), (Reports{RowsReport(frames[0].Rows)})); // its first frame, once
    QVERIFY(!w.Window.isWindowModified());
}

void EditorWindowTest::titleNamesTheFileAndMarksChanges()
{
    EditorWindowFixture w;
    QVERIFY(w.Ready());
    QVERIFY(w.Window.OpenFile(WriteTextFile(ScratchPath("leds-title.ledplay"), ThreeFrames(100))));
    // The title shows the file's name without its folder.
    QCOMPARE(w.Window.windowTitle(), QStringLiteral("leds-title.ledplay[*] - LEDs"));
    QVERIFY(!w.Window.isWindowModified());
    w.ClickLed(2, 2);
    QVERIFY(w.Window.isWindowModified());
    w.Press(QKeySequence::Undo);
    // Undoing back to the state last read from the file counts as unchanged again, so closing
    // would not ask.
    QVERIFY(!w.Window.isWindowModified());
}

// Two boxes come in turn: the question about the unsaved click, then the error. The work must
// survive even though Discard was pressed, because the new file cannot be read.
void EditorWindowTest::badFileAtOpenNamesTheLineAndLeavesTheWork()
{
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    QVERIFY(w.Window.OpenFile(WriteTextFile(ScratchPath("leds-good.ledplay"), ThreeFrames(100))));
    w.ClickLed(5, 5);
    const std::vector<animation::Frame> before = w.Document().Frames();
    w.ClearSent();
    const QString bad = WriteTextFile(ScratchPath("leds-bad.ledplay"), "01 00 00 00 00 00 00 00\n# fine\n01 02 03\n");
    // Each answer is spent on the first dialog its timer finds, and Press does nothing on a box
    // without its button, so the one for the first question is made first.
    ModalAnswer discard(ModalAnswer::Press(QMessageBox::Discard));
    ModalAnswer message(ModalAnswer::Press(QMessageBox::Ok));
    QVERIFY(!w.Window.OpenFile(bad));
    QVERIFY(discard.Answered);
    QVERIFY(message.Answered);
    QVERIFY2(message.Text.contains(QStringLiteral("leds-bad.ledplay")) &&
                 message.Text.contains(QStringLiteral("line 3")),
             qPrintable(message.Text));
    QCOMPARE(w.Document().Frames(), before);
    // The click is still unsaved, and the path below is still the good file's, so a later Save
    // goes there.
    QVERIFY(w.Window.isWindowModified());
    QCOMPARE(QFileInfo(w.Window.FilePath()).fileName(), QStringLiteral("leds-good.ledplay"));
    QVERIFY(w.Backend->Writes().empty());
}

// Three ways to leave the work times three answers make nine runs. Only Cancel stops the action;
// Save and Discard both let it go on and differ in what the file holds afterwards.
void EditorWindowTest::unsavedChangesAreAskedAbout_data()
{
    QTest::addColumn<QString>("by");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("goesOn");
    for (const char* by : {"close", "new", "open"}) {
        QTest::addRow("%s, discard", by) << QString::fromLatin1(by) << int(QMessageBox::Discard) << true;
        QTest::addRow("%s, cancel", by) << QString::fromLatin1(by) << int(QMessageBox::Cancel) << false;
        QTest::addRow("%s, save", by) << QString::fromLatin1(by) << int(QMessageBox::Save) << true;
    }
}

void EditorWindowTest::unsavedChangesAreAskedAbout()
{
    QFETCH(QString, by);
    QFETCH(int, answer);
    QFETCH(bool, goesOn);
    QTemporaryDir folder;
    // One blank frame; the click on column 4 below turns its row 0 into 10.
    const QString path = WriteTextFile(folder.filePath("work.ledplay"), "00 00 00 00 00 00 00 00\n");
    const QString other = WriteTextFile(folder.filePath("other.ledplay"), ThreeFrames(100));
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    QVERIFY(w.Window.OpenFile(path));
    w.ClickLed(4, 0);
    ModalAnswer question(ModalAnswer::Press(QMessageBox::StandardButton(answer)));
    if (by == QLatin1String("close"))
        w.Window.close();
    else if (by == QLatin1String("new"))
        w.Press(QKeySequence::New);
    else
        w.Window.OpenFile(other);
    // Without this a run in which no question came could still pass the discard checks.
    QVERIFY(question.Answered);
    QVERIFY2(question.Text.contains(QStringLiteral("work.ledplay")), qPrintable(question.Text));
    // Saved only when asked to.
    QCOMPARE(ReadTextFile(path), answer == QMessageBox::Save ? QByteArray("10 00 00 00 00 00 00 00\n")
                                                             : QByteArray("00 00 00 00 00 00 00 00\n"));
    if (by == QLatin1String("close")) {
        // A cancelled close leaves the window on the screen.
        QCOMPARE(w.Window.isVisible(), !goesOn);
    } else if (by == QLatin1String("new")) {
        // New gives a blank frame, whereas the cancelled work still has its LED lit.
        QCOMPARE(w.Document().CurrentFrame().Rows == kBlank, goesOn);
    } else {
        // The other file has three frames, the work one, so the count tells which is open.
        QCOMPARE(w.Document().Count(), goesOn ? std::size_t{3} : std::size_t{1});
    }
    // After Cancel the work is as it was: still marked as changed, with the clicked LED lit.
    if (!goesOn) {
        QVERIFY(w.Window.isWindowModified());
        QCOMPARE(w.Document().CurrentFrame().Rows, Row0(0x10));
    }
}

void EditorWindowTest::aFileDroppedOnTheWindowOpens()
{
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    const QString path = WriteTextFile(ScratchPath("leds-dropped.ledplay"), ThreeFrames(100));
    QMimeData data;
    // A file manager offers files as a list of URLs, so the drop is built the same way.
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = w.LedPosition(4, 4);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&w.Window, &enter);
    // Qt delivers a real drop only to a widget that accepted the enter event.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&w.Window, &drop);
    // Waits in the event loop, so the file may be opened after the drop event has returned.
    QVERIFY(QTest::qWaitFor([&] { return w.Document().Count() == 3; }, 5000));
    QCOMPARE(w.Window.FilePath(), path);
    QCOMPARE(w.SentTo(0), (Reports{RowsReport(Row0(0x01))}));
    // Text is no file.
    QMimeData text;
    // The same path as text: only its kind differs from the drag above.
    text.setText(path);
    QDragEnterEvent other(at, Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(&w.Window, &other);
    QVERIFY(!other.isAccepted());
}

void EditorWindowTest::importTakesAPictureStripAsFramesAndExportWritesThem()
{
    QTemporaryDir folder;
    // A plain PBM 8 wide and 16 high: two frames, a 1 lit.
    QByteArray pbm = "P1\n8 16\n";
    // Picture row 9 is row 9 - 8 = 1 of the second frame; its second pixel is bit 1, 0x02.
    for (int r = 0; r < 16; ++r)
        pbm += r == 0 ? "1 0 0 0 0 0 0 0\n" : r == 9 ? "0 1 0 0 0 0 0 0\n" : "0 0 0 0 0 0 0 0\n";
    const QString picture = WriteTextFile(folder.filePath("two.pbm"), pbm);
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    ModalAnswer choose(ModalAnswer::Choose(picture));
    w.Window.Action().Import->trigger();
    QVERIFY(choose.Answered);
    // Several frames go in after the current one, so the blank frame stays first.
    QCOMPARE(w.Document().Count(), std::size_t{3}); // after the blank one
    QCOMPARE(w.Document().Frames()[1].Rows, Row0(0x01));
    QCOMPARE(w.Document().Frames()[2].Rows, (MatrixRows{0, 0x02, 0, 0, 0, 0, 0, 0}));
    // The first of the imported frames becomes the current one.
    QCOMPARE(w.Document().Current(), std::size_t{1});

    const QString out = folder.filePath("export.ledplay");
    ModalAnswer name(ModalAnswer::Choose(out));
    w.Press(w.Window.Action().Export->shortcut());
    QVERIFY(name.Answered);
    // The frame chosen in the strip; exporting is no saving.
    QCOMPARE(ReadTextFile(out), QByteArray("01 00 00 00 00 00 00 00\n"));
    // Export, unlike Save As, neither gives the work a file nor clears its changed mark.
    QVERIFY(w.Window.FilePath().isEmpty());
    QVERIFY(w.Window.isWindowModified());

    // Any format the core writes, by the name's extension: a PNG, which
    // imports back as the same frame.
    const QString png = folder.filePath("frame.png");
    ModalAnswer pngName(ModalAnswer::Choose(png));
    w.Press(w.Window.Action().Export->shortcut());
    QVERIFY(pngName.Answered);
    // The escape ends at 89, as P is no hexadecimal digit. These bytes start every PNG file, so
    // the name's extension did choose the format.
    QVERIFY(ReadTextFile(png).startsWith("\x89PNG"));
    ModalAnswer back(ModalAnswer::Choose(png));
    w.Window.Action().Import->trigger();
    QVERIFY(back.Answered);
    // Read back from the PNG, the lit LED is in its old place.
    QCOMPARE(w.Document().CurrentFrame().Rows, Row0(0x01));
    QCOMPARE(w.Document().Count(), std::size_t{3}); // one frame: into the current one
}

void EditorWindowTest::openTakesAPictureWithoutSavingOverIt()
{
    QTemporaryDir folder;
    QByteArray pbm = "P1\n8 8\n";
    // The third pixel of row 3 is bit 2, 0x04.
    for (int r = 0; r < 8; ++r)
        pbm += r == 3 ? "0 0 1 0 0 0 0 0\n" : "0 0 0 0 0 0 0 0\n";
    const QString picture = WriteTextFile(folder.filePath("dot.pbm"), pbm);
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    QVERIFY(w.Window.OpenFile(picture));
    QCOMPARE(w.Document().Count(), std::size_t{1});
    QCOMPARE(w.Document().CurrentFrame().Rows, (MatrixRows{0, 0, 0, 0x04, 0, 0, 0, 0}));
    // The picture is not the work's file: Save asks for a play file beside it.
    QVERIFY(w.Window.FilePath().isEmpty());
    w.ClickLed(0, 0);
    const QString saved = folder.filePath("dot.ledplay");
    ModalAnswer name(ModalAnswer::Choose(saved));
    // Plain Save, yet the answer is armed for a file dialog, since the work has no file yet.
    w.Window.Action().Save->trigger();
    QVERIFY(name.Answered);
    // The picture's bytes are as they were.
    QCOMPARE(ReadTextFile(picture), pbm);
    QCOMPARE(ReadTextFile(saved), QByteArray("01 00 00 04 00 00 00 00\n"));
    // From here on the work belongs to the play file, so another Save would go there.
    QCOMPARE(QFileInfo(w.Window.FilePath()).fileName(), QStringLiteral("dot.ledplay"));
}

void EditorWindowTest::openRefusesWhatIsNoRegularFile()
{
    // A named pipe nobody writes to would hold the window for ever.
    QTemporaryDir folder;
    const QString fifo = folder.filePath("pipe.ledplay");
    // The mode 0600 lets this user read it, so a refusal comes from the kind of file and not from
    // its permissions.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    ModalAnswer message(ModalAnswer::Press(QMessageBox::Ok));
    // It must return at all: opening such a pipe for reading blocks until a writer comes.
    QVERIFY(!w.Window.OpenFile(fifo));
    QVERIFY(message.Answered);
    QVERIFY2(message.Text.contains(QStringLiteral("not a regular file")), qPrintable(message.Text));
    // The window still has the one frame it started with.
    QCOMPARE(w.Document().Count(), std::size_t{1});
}

// The fixture names the file before the window is shown and the device list has started, so the
// first frame has to reach matrices that are found only later, and each of them once.
void EditorWindowTest::fileAtStartSendsItsFirstFrameOnce()
{
    const QString path =
        WriteTextFile(ScratchPath("leds-start.ledplay"), "66 FF FF FF 7E 3C 18 00 @500\n01 00 00 00 00 00 00 00\n");
    EditorWindowFixture w({Matrix(), Matrix(0x0141)}, path);
    QVERIFY(w.Ready());
    QVERIFY(QTest::qWaitFor([&] { return !w.SentTo(0).empty(); }, 5000));
    // Runs what is still queued, so that a second send would be in the comparison.
    QCoreApplication::processEvents();
    QCOMPARE(w.SentTo(0), (Reports{RowsReport(kHeart)}));
    QCOMPARE(w.SentTo(1), (Reports{RowsReport(kHeart)}));
    QCOMPARE(w.Document().Count(), std::size_t{2});
    // The form shows the first row of the first frame, as the matrices do.
    QCOMPARE(w.Form().Field(0)->text(), QStringLiteral("66"));
    QCOMPARE(w.Window.windowTitle(), QStringLiteral("leds-start.ledplay[*] - LEDs"));
    // A file given at the start counts as opened, not as a change.
    QVERIFY(!w.Window.isWindowModified());
    QVERIFY(w.Window.Strip()->isVisible());
}

void EditorWindowTest::badFileAtStartLeavesAnEmptyDocument()
{
    const QString path = WriteTextFile(ScratchPath("leds-start-bad.ledplay"), "01 00 00 00 00 00 00 0G\n");
    // Made before the window, as the message may come while the fixture is still being built.
    ModalAnswer message(ModalAnswer::Press(QMessageBox::Ok));
    EditorWindowFixture w({Matrix()}, path);
    // Not Ready, which also waits for the window to be active: a modal message box can keep it
    // from that.
    QVERIFY(w.Started);
    QVERIFY(QTest::qWaitFor([&] { return message.Answered; }, 5000));
    // The last byte, 0G, is not hexadecimal, and the message names its line.
    QVERIFY2(message.Text.contains(QStringLiteral("line 1")), qPrintable(message.Text));
    QCOMPARE(w.Document().Count(), std::size_t{1});
    QCOMPARE(w.Document().CurrentFrame().Rows, kBlank);
    QCOMPARE(w.Window.windowTitle(), QStringLiteral("LEDs[*]"));
    // No blank frame is sent in place of the one that could not be read.
    QVERIFY(w.Backend->Writes().empty());
    // A file that is not there says so the same way.
    ModalAnswer missing(ModalAnswer::Press(QMessageBox::Ok));
    // This path is never written, so the open itself fails, not the reading of a frame.
    EditorWindowFixture none({Matrix()}, ScratchPath("leds-no-such-file.ledplay"));
    QVERIFY(none.Started);
    QVERIFY(QTest::qWaitFor([&] { return missing.Answered; }, 5000));
    QVERIFY2(missing.Text.contains(QStringLiteral("could not be opened")), qPrintable(missing.Text));
}

QTEST_MAIN(EditorWindowTest)
#include "test_editor_window.moc"
