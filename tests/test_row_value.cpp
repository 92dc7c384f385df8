// Reading and writing a row field's text.

#include "row_value.h"

#include <QTest>

// Checks the conversion between a row's text and its byte in both directions. Text with any
// character that is not a hex digit must give 0, not the value of its valid part, so 0 alone does
// not tell bad text from "00".
class RowValueTest : public QObject {
    Q_OBJECT
private slots:
    void textGivesValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("two digits") << "1F" << 0x1F;
        QTest::newRow("lower case") << "a5" << 0xA5;
        QTest::newRow("mixed case") << "fF" << 0xFF;
        QTest::newRow("single digit") << "F" << 0x0F;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("letter beyond F") << "G" << 0;
        // A parser that stops at the first bad character would give 1 here.
        QTest::newRow("digit then letter beyond F") << "1G" << 0;
        QTest::newRow("leading blank") << " 1" << 0;
        QTest::newRow("trailing blank") << "1 " << 0;
        QTest::newRow("minus sign") << "-1" << 0;
        QTest::newRow("plus sign") << "+1" << 0;
        QTest::newRow("dollar") << "$1" << 0;
        QTest::newRow("x prefix") << "x1" << 0;
        QTest::newRow("non-ASCII") << QString::fromUtf8("\xc3\xa9") << 0;
    }
    void textGivesValue()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(int(RowValueOf(text.toStdString())), value);
    }

    void valueGivesTwoUpperCaseDigits()
    {
        // The counter is an int because a byte would wrap from 255 to 0 and never end the loop.
        for (int v = 0; v <= 255; ++v) {
            const std::string text = RowText(static_cast<std::uint8_t>(v));
            QCOMPARE(QString::fromStdString(text), QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper());
            QCOMPARE(int(RowValueOf(text)), v);
        }
    }
};

QTEST_APPLESS_MAIN(RowValueTest)
#include "test_row_value.moc"
