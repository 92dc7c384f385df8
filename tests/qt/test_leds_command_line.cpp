// The real `leds` program's command line: --help and --version answer on
// standard output without a display, Qt's own options are Qt's, anything
// else is refused before a window opens.

#include "tests/support/child_process.h"

#include <QTest>

class LedsCommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
};

void LedsCommandLineTest::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString usage = QStringLiteral("Usage: leds [OPTION]... [FILE]\n");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QStringLiteral("leds " LEDS_VERSION "\n")
                               << QString();
    QTest::newRow("--version after Qt's option") << QStringList{"-platform", "offscreen", "--version"} << 0
                                                 << QStringLiteral("leds " LEDS_VERSION "\n") << QString();
    QTest::newRow("unknown option; -platform is Qt's")
        << QStringList{"-platform", "offscreen", "--frames"} << 2 << QString()
        << QStringLiteral("leds: unknown option --frames (see leds --help)\n");
    QTest::newRow("two files") << QStringList{"-platform", "offscreen", "a.ledplay", "b.ledplay"} << 2 << QString()
                               << QStringLiteral("leds: one file at a time, not a.ledplay and b.ledplay\n");
}

void LedsCommandLineTest::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    std::vector<std::string> words;
    for (const QString& word : arguments)
        words.push_back(word.toStdString());
    // No display: what answers must not need one.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ChildProcess leds(LEDS_PROGRAM, words);
    const ChildResult result = leds.Finish(30);
    QCOMPARE(result.Status, status);
    if (status == 0)
        QVERIFY2(QString::fromStdString(result.Out).startsWith(out), result.Out.c_str());
    else
        QVERIFY(result.Out.empty());
    // Qt may warn of its runtime folder first; the refusal is the last line.
    QVERIFY2(QString::fromStdString(result.Err).endsWith(err), result.Err.c_str());
    if (status == 0)
        QVERIFY(result.Err.empty());
}

QTEST_APPLESS_MAIN(LedsCommandLineTest)
#include "test_leds_command_line.moc"
