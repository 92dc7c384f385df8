// The whole window on a real X server with real input: an Xvfb of the
// test's own, xdotool's key presses and clicks through the X server's test
// extension, a menu and a shortcut; asserting on what the matrices of the
// in-memory backend receive. Skipped (77) without Xvfb or xdotool.

#include "tests/qt/editor_window_fixture.h"
#include "tests/support/child_process.h"
#include "tests/qt/own_x_server.h"

#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

namespace {

std::string Xdotool() { return QStandardPaths::findExecutable(QStringLiteral("xdotool")).toStdString(); }

// Runs xdotool with `arguments`; true when it did what it was told.
bool RunXdotool(const std::vector<std::string>& arguments)
{
    ChildProcess xdotool(Xdotool(), arguments);
    return xdotool.Finish(20).Status == 0;
}

// A click at `at` of `widget`'s window, in that window's coordinates.
bool ClickAt(QWidget& window, QPoint at)
{
    return RunXdotool({"mousemove", "--sync", "--window", std::to_string(window.winId()), std::to_string(at.x()),
                       std::to_string(at.y()), "click", "1"});
}

} // namespace

class RealEditorWindowTest : public QObject {
    Q_OBJECT
private slots:
    void realKeysAndClicksReachTheMenusAndTheDocument();
};

void RealEditorWindowTest::realKeysAndClicksReachTheMenusAndTheDocument()
{
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    // A click on the top left LED: twice, as ever.
    QVERIFY(ClickAt(w.Window, w.LedPosition(0, 0)));
    QVERIFY(QTest::qWaitFor([&] { return w.SentTo(0).size() == 2; }, 5000));
    QCOMPARE(w.SentTo(0).back(), ReportBytes({0x01}));

    // A shortcut, pressed on the keyboard with the focus in row 0's field.
    w.ClearSent();
    QCOMPARE(QApplication::focusWidget(), w.Form().Field(0));
    QVERIFY(RunXdotool({"key", "--window", std::to_string(w.Window.winId()), "ctrl+i"}));
    QVERIFY(QTest::qWaitFor([&] { return !w.SentTo(0).empty(); }, 5000));
    QCOMPARE(w.SentTo(0), (Reports{ReportBytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}));

    // The Edit menu, opened by a click on the menu bar; Undo in it.
    w.ClearSent();
    QMenuBar* bar = w.Window.menuBar();
    QAction* edit = bar->actions().at(1);
    QVERIFY(ClickAt(w.Window, bar->mapTo(&w.Window, bar->actionGeometry(edit).center())));
    QMenu* menu = edit->menu();
    QVERIFY(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QVERIFY(ClickAt(*menu, menu->actionGeometry(w.Window.Action().Undo).center()));
    QVERIFY(QTest::qWaitFor([&] { return !w.SentTo(0).empty(); }, 5000));
    QCOMPARE(w.SentTo(0), (Reports{ReportBytes({0x01})}));
    QCOMPARE(w.Form().Field(0)->text(), QStringLiteral("01"));
    QVERIFY(!menu->isVisible());
}

int main(int argc, char* argv[])
{
    if (Xdotool().empty()) {
        std::fprintf(stderr, "xdotool is not installed: skipped\n");
        return 77;
    }
    return RunOnOwnXServer<RealEditorWindowTest>(argc, argv);
}

#include "test_real_editor_window.moc"
