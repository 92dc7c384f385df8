#pragma once

// The whole LEDs window (menus, strip, files) over an in-memory backend,
// shown on the offscreen platform, with helpers that drive it through real
// input and answer its dialogs.

#include "tests/qt/leds_widget_fixture.h"
#include "qt/editor_window_widget.h"

#include "animation/play_format.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

// Answers the next modal dialog as it waits in its own event loop: `answer`
// gets it once it shows. Waits at most 5 s for one to come.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QWidget*)> answer) : answer_(std::move(answer))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || ++polls_ > 500) {
                if (polls_ > 500)
                    timer_.stop();
                return;
            }
            timer_.stop();
            Answered = true;
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                Text = box->text() + QLatin1Char(' ') + box->informativeText();
            answer_(modal);
        });
        timer_.start();
    }

    // The message box's button of `which`.
    static std::function<void(QWidget*)> Press(QMessageBox::StandardButton which)
    {
        return [which](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->button(which))
                box->button(which)->click();
        };
    }

    // A file dialog's choice of `path`, typed into its name field as a
    // user would, once the dialog has it (it settles as its folder loads).
    static std::function<void(QWidget*)> Choose(const QString& path)
    {
        return [path](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!name)
                return;
            const bool settled = QTest::qWaitFor(
                [&] {
                    if (name->text() != path)
                        name->setText(path);
                    return dialog->selectedFiles() == QStringList{path};
                },
                5000);
            if (!settled)
                qWarning() << "the file dialog chose" << dialog->selectedFiles() << "not" << path;
            static_cast<QDialog*>(dialog)->done(settled ? QDialog::Accepted : QDialog::Rejected);
        };
    }

    bool Answered = false;
    QString Text; // what a message box said

private:
    std::function<void(QWidget*)> answer_;
    QTimer timer_;
    int polls_ = 0;
};

class EditorWindowFixture {
public:
    explicit EditorWindowFixture(const std::vector<DeviceSpec>& devices = {}, const QString& startFile = {})
    {
        for (const DeviceSpec& d : devices)
            Devices.push_back(Backend->Plug(d.Vendor, d.Product, d.Declared));
        if (!startFile.isEmpty())
            Window.OpenAtStart(startFile);
        Window.show();
        Window.activateWindow();
        Started = DeviceListStarted(Window.Form());
    }

    bool Ready() { return Started && QTest::qWaitForWindowActive(&Window); }

    qt::LedsWidget& Form() { return Window.Form(); }
    const animation::Document& Document() { return Window.Editor().Document(); }

    // Where the LED's centre is in the window.
    QPoint LedPosition(int c, int r) { return Form().Led(c, r)->mapTo(&Window, Form().Led(c, r)->rect().center()); }
    void ClickLed(int c, int r) { QTest::mouseClick(Window.windowHandle(), Qt::LeftButton, {}, LedPosition(c, r)); }

    // A shortcut as the user presses it, to the widget with the focus of the
    // window, active again after a dialog (the offscreen platform leaves
    // that to the program).
    void Press(const QKeySequence& keys)
    {
        if (!Window.isActiveWindow()) {
            Window.activateWindow();
            [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&Window); // else the press fails
        }
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : &Window;
        QTest::keySequence(to, keys);
    }

    // Types `text` into row r's field, from scratch.
    void Type(int r, const QString& text)
    {
        Form().Field(r)->setFocus(Qt::TabFocusReason);
        Form().Field(r)->selectAll();
        QTest::keyClicks(Form().Field(r), text);
    }

    Reports SentTo(int device) const { return Backend->WritesTo(Devices.at(static_cast<std::size_t>(device))); }
    void ClearSent() { Backend->ClearWrites(); }

    qt::QtEventLoop Loop;
    device::MemoryHidBackend* Backend = new device::MemoryHidBackend(Loop);
    std::vector<std::string> Devices;
    qt::EditorWindowWidget Window{std::unique_ptr<device::HidBackend>(Backend), Loop};
    bool Started = false;
};

// A report carrying `rows`, as a 9-byte matrix gets it.
inline Bytes RowsReport(const animation::MatrixRows& rows) { return ReportBytes(std::span(rows.data(), rows.size())); }

// A name for `file` in a folder of this run's own, removed when it ends:
// two runs at once on one machine never meet.
inline QString ScratchPath(const QString& file)
{
    static QTemporaryDir folder;
    return folder.filePath(file);
}

inline QString WriteTextFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return path;
}

inline QByteArray ReadTextFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
