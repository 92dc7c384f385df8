// A save that cannot be made (a folder the program may not write) leaves
// the old file whole and the work in the window, and says why. Skipped (77)
// where no such folder can be made.

#include "tests/qt/editor_window_fixture.h"

#include <QDir>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

namespace {

// As root, a folder's mode stops nobody: drops the capability that
// overrides it, for the process's effective set.
bool DropDacOverride()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    return syscall(SYS_capset, &header, data) == 0;
}

// A folder holding `old`, that this process can no longer write to.
bool MakeReadOnlyFolder(const QString& folder, const QString& old)
{
    if (WriteTextFile(old, "01 00 00 00 00 00 00 00\n").isEmpty())
        return false;
    if (chmod(QFile::encodeName(folder).constData(), 0555) != 0)
        return false;
    DropDacOverride();
    QFile probe(QDir(folder).filePath("probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        return false;
    }
    return true;
}

} // namespace

class SaveFailureTest : public QObject {
    Q_OBJECT
public:
    explicit SaveFailureTest(QString folder) : folder_(std::move(folder)) {}

private slots:
    void saveIntoAReadOnlyFolderLeavesTheOldFileAndTheWork();

private:
    QString folder_;
};

void SaveFailureTest::saveIntoAReadOnlyFolderLeavesTheOldFileAndTheWork()
{
    const QString old = QDir(folder_).filePath("old.ledplay");
    EditorWindowFixture w({Matrix()});
    QVERIFY(w.Ready());
    QVERIFY(w.Window.OpenFile(old));
    w.ClickLed(7, 0);
    w.Press(w.Window.Action().NewFrame->shortcut());
    const std::vector<animation::Frame> work = w.Document().Frames();

    ModalAnswer message(ModalAnswer::Press(QMessageBox::Ok));
    w.Press(QKeySequence::Save);
    QVERIFY(message.Answered);
    QVERIFY2(message.Text.contains(QStringLiteral("old.ledplay could not be saved")), qPrintable(message.Text));
    QCOMPARE(ReadTextFile(old), QByteArray("01 00 00 00 00 00 00 00\n"));
    QCOMPARE(QDir(folder_).entryList(QDir::Files), QStringList{"old.ledplay"});
    QCOMPARE(w.Document().Frames(), work);
    QVERIFY(w.Window.isWindowModified());
    QCOMPARE(w.Window.FilePath(), old);

    // And closing still asks: the work is not lost.
    ModalAnswer question(ModalAnswer::Press(QMessageBox::Cancel));
    QVERIFY(!w.Window.close());
    QVERIFY(question.Answered);
}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QTemporaryDir top;
    const QString folder = top.filePath("read-only");
    if (!top.isValid() || !QDir().mkdir(folder) || !MakeReadOnlyFolder(folder, QDir(folder).filePath("old.ledplay"))) {
        std::fprintf(stderr, "no folder this process cannot write to can be made here: skipped\n");
        chmod(QFile::encodeName(folder).constData(), 0755);
        return 77;
    }
    SaveFailureTest test(folder);
    const int status = QTest::qExec(&test, argc, argv);
    chmod(QFile::encodeName(folder).constData(), 0755); // for the folder's removal
    return status;
}

#include "test_save_failure.moc"
