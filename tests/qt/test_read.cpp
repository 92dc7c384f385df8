// "Read" over the in-memory backend: which device is read, what the grid,
// the fields and the report become, and that a read sends nothing.

#include "tests/qt/leds_widget_fixture.h"

#include "device/hid_device.h"

#include <cerrno>

namespace {

// A press of "Read" takes one queued input report from the first matching device and loads it into
// the report buffer, the LEDs and the fields. The tests queue a report, press the button and check
// those places straight away, along with the backend's counts of opens, reads and writes. Several
// then click an LED, because only such a change sends what was loaded. The shared pattern has ID 0
// and lights bit r alone in row r, so swapped rows or mirrored columns would show.
const Bytes kDiagonal = {0, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};

void PressRead(LedsWidgetFixture& w) { QTest::mouseClick(w.Form.Read, Qt::LeftButton); }

} // namespace

// QTest runs a slot once for each row of the table that the slot of the same name ending in _data
// fills in.
class ReadTest : public QObject {
    Q_OBJECT
private slots:
    void diagonalLoadsGridAndFields();
    void nothingToReadChangesNothing_data();
    void nothingToReadChangesNothing();
    void onlyTheFirstMatchingDeviceIsRead();
    void failedFirstDeviceEndsThePass_data();
    void failedFirstDeviceEndsThePass();
    void shortReportLoadsMissingRowsAsZero_data();
    void shortReportLoadsMissingRowsAsZero();
    void reportEqualToTheScreenRewritesTheFields();
    void reportIdIsKeptButNeverSent();
    void bytesBeyondTheRowsGoOutWithTheNextChange();
    void reportLongerThanTheBufferIsCut();
    void nextClickSendsTheLoadedPattern();
};

void ReadTest::diagonalLoadsGridAndFields()
{
    LedsWidgetFixture w({Matrix()});
    QVERIFY(w.Ready());
    w.Backend->QueueInputReport(w.Devices[0], kDiagonal);
    PressRead(w);
    // The count includes the report ID, so eight rows make nine bytes.
    QCOMPARE(int(w.Form.Editor().LastReadBytes()), 9);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            QCOMPARE(w.Form.Led(c, r)->Down(), c == r);
    QCOMPARE(w.FieldTexts(), (QStringList{"01", "02", "04", "08", "10", "20", "40", "80"}));
    // The buffer is longer than the pattern and starts out zeroed, so comparing it whole also
    // proves that the bytes past the rows stay 0.
    device::LedReport expected{};
    std::copy(kDiagonal.begin(), kDiagonal.end(), expected.begin());
    QCOMPARE(w.Form.Editor().Shown().Report(), expected);
    QVERIFY(w.Backend->Writes().empty());
    // The read must have been given the fixed wait as its bound, since a matrix may never answer.
    QCOMPARE(w.Backend->LastReadWait(), std::optional(device::kInputReportWait));
}

void ReadTest::nothingToReadChangesNothing_data()
{
    QTest::addColumn<std::vector<DeviceSpec>>("devices");
    QTest::addColumn<bool>("readTried");
    QTest::newRow("no device") << std::vector<DeviceSpec>{} << false;
    QTest::newRow("only other devices") << std::vector<DeviceSpec>{{0x07C1, 0x0140,
                                                                    device::MemoryHidBackend::Collection(0x80, 9, 9)},
                                                                   {device::kLedMatrix.VendorId, 0x0140,
                                                                    device::MemoryHidBackend::Collection(0x81, 9, 9)}}
                                        << false;
    // A matrix that never sends a report: the read ends at its bound.
    QTest::newRow("silent matrix") << std::vector<DeviceSpec>{Matrix()} << true;
    // The device matches, but an input length of 0 leaves nothing to ask for, so no read is
    // started.
    QTest::newRow("no input report") << std::vector<DeviceSpec>{Matrix(0x0140, 0, 9)} << false;
}

void ReadTest::nothingToReadChangesNothing()
{
    QFETCH(std::vector<DeviceSpec>, devices);
    QFETCH(bool, readTried);
    LedsWidgetFixture w(devices);
    QVERIFY(w.Ready());
    // Row 6 is set to 0x04 first. On an empty grid a read that wrongly cleared everything would go
    // unnoticed.
    w.ClickLed(2, 6);
    w.Backend->ClearWrites();
    const device::LedReport before = w.Form.Editor().Shown().Report();

    PressRead(w);
    QCOMPARE(int(w.Form.Editor().LastReadBytes()), 0);
    QCOMPARE(w.Form.Editor().Shown().Report(), before);
    QCOMPARE(w.Form.Field(6)->text(), QStringLiteral("04"));
    QCOMPARE(w.LitRow(6), 0x04);
    QVERIFY(w.Backend->Writes().empty());
    // A read that was never started and one that ran out of time both leave 0 bytes. Only the
    // recorded wait tells them apart.
    QCOMPARE(w.Backend->LastReadWait().has_value(), readTried);
    if (readTried)
        QCOMPARE(*w.Backend->LastReadWait(), device::kInputReportWait);
}

void ReadTest::onlyTheFirstMatchingDeviceIsRead()
{
    // The first device in the list does not match, so the one to be read is at index 1.
    LedsWidgetFixture w({{0x1234, 0x0001, device::MemoryHidBackend::Collection(0x80, 9, 9)}, Matrix(), Matrix(0x0150)});
    QVERIFY(w.Ready());
    // 0x0F and 0xF0 share no bit, so row 0 shows which device was read, or whether both were
    // mixed.
    w.Backend->QueueInputReport(w.Devices[1], {0, 0x0F});
    w.Backend->QueueInputReport(w.Devices[2], {0, 0xF0});
    PressRead(w);
    QCOMPARE(w.LitRow(0), 0x0F);
    QCOMPARE(w.Backend->Reads(w.Devices[1]), 1);
    QCOMPARE(w.Backend->Reads(w.Devices[2]), 0);
    QCOMPARE(w.Backend->Opens(w.Devices[2]), 0);
    QCOMPARE(w.Backend->CapabilityQueries(w.Devices[2]), 0); // never even offered
    QCOMPARE(w.Backend->OpenConnections(), 0);
}

void ReadTest::failedFirstDeviceEndsThePass_data()
{
    QTest::addColumn<bool>("openRefused");
    QTest::newRow("cannot be opened") << true;
    QTest::newRow("read fails") << false;
}

void ReadTest::failedFirstDeviceEndsThePass()
{
    QFETCH(bool, openRefused);
    LedsWidgetFixture w({Matrix(), Matrix()});
    QVERIFY(w.Ready());
    if (openRefused)
        w.Backend->RefuseOpen(w.Devices[0], EACCES);
    else
        w.Backend->QueueInputReport(w.Devices[0], {}); // delivers nothing: a failed read
    // The second device has a report ready, so moving on to it after the failure would fill the
    // grid.
    w.Backend->QueueInputReport(w.Devices[1], kDiagonal);
    PressRead(w);
    QCOMPARE(int(w.Form.Editor().LastReadBytes()), 0);
    QCOMPARE(w.FieldTexts(), QStringList(8, QStringLiteral("00")));
    QCOMPARE(w.Backend->Opens(w.Devices[1]), 0);
    QCOMPARE(w.Form.Editor().Shown().Report(), device::LedReport{});
}

void ReadTest::shortReportLoadsMissingRowsAsZero_data()
{
    QTest::addColumn<int>("length");
    // One byte is the ID alone, which still counts as a read and sets every row to 0.
    for (int n = 1; n <= 9; ++n)
        QTest::addRow("%d bytes", n) << n;
}

void ReadTest::shortReportLoadsMissingRowsAsZero()
{
    QFETCH(int, length);
    LedsWidgetFixture w({Matrix()});
    QVERIFY(w.Ready());
    // All LEDs are lit beforehand, so rows missing from the report have to be switched off, not
    // merely left alone.
    QTest::mouseClick(w.Form.SetAll, Qt::LeftButton);
    w.Backend->ClearWrites();
    w.Backend->QueueInputReport(w.Devices[0], Bytes(kDiagonal.begin(), kDiagonal.begin() + length));
    PressRead(w);
    QCOMPARE(int(w.Form.Editor().LastReadBytes()), length);
    for (int r = 0; r < 8; ++r) {
        // Row r is byte r + 1 and is present only if that index is below the length. With 4 bytes,
        // rows 0 to 2 load 1, 2 and 4 and the others become 0.
        const int expected = r + 1 < length ? 1 << r : 0;
        QCOMPARE(w.LitRow(r), expected);
        QCOMPARE(w.Form.Field(r)->text(), QStringLiteral("%1").arg(expected, 2, 16, QLatin1Char('0')).toUpper());
        QCOMPARE(int(w.Form.Editor().Shown().Report()[1 + r]), expected);
    }
    QVERIFY(w.Backend->Writes().empty());
}

void ReadTest::reportEqualToTheScreenRewritesTheFields()
{
    LedsWidgetFixture w({Matrix()});
    QVERIFY(w.Ready());
    const std::pair<int, QString> typed[] = {{0, "a5"}, {1, "F"}, {2, ""}};
    for (const auto& [row, text] : typed) {
        w.Form.Field(row)->setFocus(Qt::TabFocusReason);
        // Backspace deletes the selected text first. Typing an empty string sends no key, so row 2
        // would otherwise keep its "00".
        QTest::keyClick(w.Form.Field(row), Qt::Key_Backspace);
        QTest::keyClicks(w.Form.Field(row), text);
    }
    QCOMPARE(w.FieldTexts().mid(0, 3), (QStringList{"a5", "F", ""}));
    w.Backend->ClearWrites();
    QSignalSpy clicks(w.Form.Led(0, 0), &QAbstractButton::toggled);

    // These bytes equal the values already on screen, and the rows not covered are 0 already. Only
    // the spelling of the fields can change.
    w.Backend->QueueInputReport(w.Devices[0], {0, 0xA5, 0x0F, 0x00});
    PressRead(w);
    QCOMPARE(w.FieldTexts(), (QStringList{"A5", "0F", "00", "00", "00", "00", "00", "00"}));
    QCOMPARE(w.LitRow(0), 0xA5);
    QCOMPARE(clicks.count(), 0); // the LED already showed the value: its state was not touched
    QVERIFY(w.Backend->Writes().empty());
}

void ReadTest::reportIdIsKeptButNeverSent()
{
    LedsWidgetFixture w({Matrix()});
    QVERIFY(w.Ready());
    w.Backend->QueueInputReport(w.Devices[0], {0x07, 0x11});
    PressRead(w);
    // The ID is stored as received, but the reports sent after the click start with 0 again.
    QCOMPARE(w.Form.Editor().Shown().Report()[0], 0x07);
    w.ClickLed(1, 1);
    QCOMPARE(w.SentTo(0), (Reports{ReportBytes({0x11, 0x02}), ReportBytes({0x11, 0x02})}));
}

void ReadTest::bytesBeyondTheRowsGoOutWithTheNextChange()
{
    LedsWidgetFixture w({Matrix(0x0140, 20, 17)});
    QVERIFY(w.Ready());
    w.ClickLed(0, 0);
    QCOMPARE(w.SentTo(0).back(), ReportBytes({0x01}, 17)); // zero beyond the rows before any Read
    w.Backend->ClearWrites();

    Bytes report(20);
    // Bytes from index 9 on get distinct values, 0xA9 up to 0xB3, so a shifted or cleared tail
    // would be seen.
    for (std::size_t i = 0; i < report.size(); ++i)
        report[i] = static_cast<std::uint8_t>(i < 9 ? 0 : 0xA0 + i);
    w.Backend->QueueInputReport(w.Devices[0], report);
    PressRead(w);
    QCOMPARE(int(w.Form.Editor().LastReadBytes()), 20);
    QCOMPARE(int(w.Form.Editor().Shown().Report()[19]), 0xA0 + 19);
    w.ClickLed(3, 0);
    // The device takes 17 bytes, so 0xA9 to 0xB0 go out after the rows, while the last three stay
    // in the buffer unsent.
    Bytes expected(report.begin(), report.begin() + 17);
    // The click adds column 3 to row 0, which the report had loaded as 0 over the earlier 0x01.
    expected[1] = 0x08;
    QCOMPARE(w.SentTo(0), (Reports{expected, expected}));
}

void ReadTest::reportLongerThanTheBufferIsCut()
{
    LedsWidgetFixture w({Matrix(0x0140, 70, 9)});
    QVERIFY(w.Ready());
    Bytes report(70, 0x5A);
    report[0] = 0;
    w.Backend->QueueInputReport(w.Devices[0], report);
    PressRead(w);
    // The count is what was stored, not the 70 bytes the device delivered. Index 63 is the last
    // byte of the buffer.
    QCOMPARE(int(w.Form.Editor().LastReadBytes()), 64);
    QCOMPARE(int(w.Form.Editor().Shown().Report()[63]), 0x5A);
    QCOMPARE(w.LitRow(7), 0x5A);
}

void ReadTest::nextClickSendsTheLoadedPattern()
{
    LedsWidgetFixture w({Matrix(), Matrix(0x0141)});
    QVERIFY(w.Ready());
    w.Backend->QueueInputReport(w.Devices[0], kDiagonal);
    PressRead(w);
    QVERIFY(w.Backend->Writes().empty()); // the devices' LEDs stay as they were
    w.ClickLed(7, 0);
    Bytes expected = kDiagonal;
    // Row 0 was loaded as 0x01 and column 7 adds 0x80. The other rows go out as they were read.
    expected[1] = 0x81;
    QCOMPARE(w.SentTo(0), (Reports{expected, expected}));
    // The second device was not read, yet it receives the pattern of the first, since one report
    // is sent to all matching devices.
    QCOMPARE(w.SentTo(1), (Reports{expected, expected}));
}

QTEST_MAIN(ReadTest)
#include "test_read.moc"
