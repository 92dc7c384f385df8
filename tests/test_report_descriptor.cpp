// The report descriptor parser against the lengths the HID class driver
// reports for real devices, and against descriptors that must be refused.

#include "report_descriptor.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using hid::ParseReportDescriptor;

namespace {

// Relies on QByteArray::fromHex skipping characters that are not hex digits, so blanks between
// items do no harm. Signed chars turn into the same bit pattern, so "ff" arrives as 0xFF.
std::vector<std::uint8_t> Bytes(const QByteArray& hex)
{
    const QByteArray raw = QByteArray::fromHex(hex);
    return {raw.begin(), raw.end()};
}

// Rows fill this by position, so the field order must stay. The lengths count the leading report
// ID byte: 8 data bytes give 9. A direction without a main item has 0, not 1.
struct ExpectedCollection {
    int UsagePage, Usage, Input, Output, Feature;
};

// Puts the five values into one string, page and usage in hex, so that a failed comparison prints
// them all at once.
QString Describe(const hid::HIDP_CAPS& caps)
{
    return QStringLiteral("page=%1 usage=%2 in=%3 out=%4 feature=%5")
        .arg(caps.UsagePage, 0, 16)
        .arg(caps.Usage, 0, 16)
        .arg(caps.InputReportByteLength)
        .arg(caps.OutputReportByteLength)
        .arg(caps.FeatureReportByteLength);
}

} // namespace

// Lets QtTest carry the vector through a test table column. It has to stand outside any namespace,
// and before the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(std::vector<ExpectedCollection>)

class ReportDescriptorTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest pairs a slot with its table by the _data suffix and runs it once per row, so the two
    // must be renamed together.
    void lengthsMatchTheClassDriver_data();
    void lengthsMatchTheClassDriver();
    void reportIdsAreGroupedPerCollection();
    void malformedDescriptorsAreRefused_data();
    void malformedDescriptorsAreRefused();
};

// Rows come first from recorded devices, then from small hand-made descriptors that each single
// out one parsing rule. A key absent from the JSON reads as 0 and so becomes an expected 0.
void ReportDescriptorTest::lengthsMatchTheClassDriver_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<std::vector<ExpectedCollection>>("expected");

    QFile recorded(QStringLiteral(LEDS_TEST_DATA "/hid_descriptors.json"));
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    const QJsonArray devices = QJsonDocument::fromJson(recorded.readAll()).array();
    // An unreadable or empty recording would otherwise just drop the recorded rows, and the test
    // would still pass on the others.
    QVERIFY(!devices.isEmpty());
    for (const QJsonValue& device : devices) {
        std::vector<ExpectedCollection> expected;
        for (const QJsonValue& c : device[QStringLiteral("collections")].toArray())
            expected.push_back({c[QStringLiteral("usage_page")].toInt(), c[QStringLiteral("usage")].toInt(),
                                c[QStringLiteral("input_len")].toInt(), c[QStringLiteral("output_len")].toInt(),
                                c[QStringLiteral("feature_len")].toInt()});
        QTest::newRow(device[QStringLiteral("name")].toString().toUtf8())
            << device[QStringLiteral("descriptor_hex")].toString().toLatin1() << expected;
    }

    // The LED matrix: vendor page, usage 0x80, 8 data bytes each way, no report IDs.
    QTest::newRow("led matrix") << QByteArray("0600ff0980a101150026ff0075089508090181020901910"
                                              "2c0")
                                << std::vector<ExpectedCollection>{{0xFF00, 0x80, 9, 9, 0}};
    // Report Size persists into the second collection; the usage before the
    // Input item does not become the second collection's usage.
    QTest::newRow("globals persist, locals reset")
        << QByteArray("05010902a1017501950381020905c0a1019508810291 02c0").replace(' ', "")
        << std::vector<ExpectedCollection>{{1, 2, 2, 0, 0}, {1, 0, 2, 2, 0}};
    // A collection's usage given as a range takes the range's first usage,
    // as the Linux HID core does; a range later in the list changes nothing.
    QTest::newRow("usage range 0x80..0x80")
        << QByteArray("0600ff1980 2980 a101 75089508 0901 8102 0901 9102 c0").replace(' ', "")
        << std::vector<ExpectedCollection>{{0xFF00, 0x80, 9, 9, 0}};
    // The usages in force at the Collection item are 0x80, then 0x81 to 0x85, and the first wins.
    // With no Input item the input length stays 0, while 8 fields of 8 bits make an output of 8 +
    // 1 = 9.
    QTest::newRow("usage before a range")
        << QByteArray("0600ff0980 1981 2985 a101 75089508 0901 9102 c0").replace(' ', "")
        << std::vector<ExpectedCollection>{{0xFF00, 0x80, 0, 9, 0}};
    // The four data bytes are little-endian: 80 00 00 ff is 0xFF000080, page 0xFF00 in the high
    // half and usage 0x80 in the low one. No Usage Page item occurs here, so the page can come
    // only from there.
    QTest::newRow("extended usage minimum carries its page")
        << QByteArray("1b8000 00ff 2b8000 00ff a101 75089508 0901 9102 c0").replace(' ', "")
        << std::vector<ExpectedCollection>{{0xFF00, 0x80, 0, 9, 0}};
    // Push saves Report Size 8, the 16-bit field in between is undone by Pop.
    QTest::newRow("push and pop")
        << QByteArray("05010902a10175089501a475109501 8102b48102c0").replace(' ', "")
        << std::vector<ExpectedCollection>{{1, 2, 4, 0, 0}};
    // A 4-byte usage names its own page; the long item in between is skipped.
    QTest::newRow("extended usage, long item")
        << QByteArray("05010b8000ffffa101fe0200aabb75089501b102c0")
        << std::vector<ExpectedCollection>{{0xFFFF, 0x80, 0, 0, 2}};
    // The page of a short usage is the one in force at the Collection item.
    QTest::newRow("usage page after usage") << QByteArray("09800600ffa101c0")
                                            << std::vector<ExpectedCollection>{{0xFF00, 0x80, 0, 0, 0}};
}

void ReportDescriptorTest::lengthsMatchTheClassDriver()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(std::vector<ExpectedCollection>, expected);

    const std::vector<std::uint8_t> bytes = Bytes(descriptor);
    const hid::ParsedDescriptor parsed = ParseReportDescriptor(bytes);
    // The message argument may be evaluated even when the check passes, so Error is tested before
    // it is dereferenced.
    QVERIFY2(parsed.ok(), parsed.Error ? parsed.Error->Message.c_str() : "");
    // Must come before the loop, which indexes the parsed collections by the expected count.
    QCOMPARE(parsed.Collections.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const hid::HIDP_CAPS& caps = parsed.Collections[i].Caps;
        hid::HIDP_CAPS want;
        want.UsagePage = static_cast<std::uint16_t>(expected[i].UsagePage);
        want.Usage = static_cast<std::uint16_t>(expected[i].Usage);
        want.InputReportByteLength = static_cast<std::uint16_t>(expected[i].Input);
        want.OutputReportByteLength = static_cast<std::uint16_t>(expected[i].Output);
        want.FeatureReportByteLength = static_cast<std::uint16_t>(expected[i].Feature);
        // Compared as text first because a mismatch then shows the values; the plain equality
        // below could only report false.
        QCOMPARE(Describe(caps), Describe(want));
        QVERIFY(caps == want); // nothing else in the record is set
    }
}

void ReportDescriptorTest::reportIdsAreGroupedPerCollection()
{
    // The receiver: five collections, each with report IDs of its own.
    QFile recorded(QStringLiteral(LEDS_TEST_DATA "/hid_descriptors.json"));
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    QByteArray hex;
    // If several names share the prefix, the last one is used. If none does, hex stays empty and
    // the parse check below fails, since an empty descriptor is refused.
    for (const QJsonValue& device : QJsonDocument::fromJson(recorded.readAll()).array())
        if (device[QStringLiteral("name")].toString().startsWith(QStringLiteral("logitech_receiver")))
            hex = device[QStringLiteral("descriptor_hex")].toString().toLatin1();
    const std::vector<std::uint8_t> bytes = Bytes(hex);
    const hid::ParsedDescriptor parsed = ParseReportDescriptor(bytes);
    QVERIFY(parsed.ok());
    QCOMPARE(parsed.Collections.size(), std::size_t{5});
    QCOMPARE(parsed.Collections[0].InputReportIds, (std::vector<std::uint8_t>{0x02}));
    QVERIFY(parsed.Collections[0].OutputReportIds.empty());
    QCOMPARE(parsed.Collections[3].InputReportIds, (std::vector<std::uint8_t>{0x10}));
    QCOMPARE(parsed.Collections[3].OutputReportIds, (std::vector<std::uint8_t>{0x10}));
    QVERIFY(parsed.Collections[3].UsesReportIds());

    // A collection without Report ID items lists the single ID 0 for its reports, so a non-empty
    // list does not mean numbered reports; UsesReportIds makes that distinction. A real ID cannot
    // be mistaken for it, because a Report ID item of 0 is refused.
    const std::vector<std::uint8_t> unnumbered = Bytes("0600ff0980a1017508950881029102c0");
    const hid::ParsedDescriptor matrix = ParseReportDescriptor(unnumbered);
    QVERIFY(matrix.ok());
    QCOMPARE(matrix.Collections[0].OutputReportIds, (std::vector<std::uint8_t>{0}));
    QVERIFY(!matrix.Collections[0].UsesReportIds());
}

void ReportDescriptorTest::malformedDescriptorsAreRefused_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    // Byte position of the prefix of the item at fault, or the descriptor's full length when the
    // fault shows only at its end, as with a collection left open.
    QTest::addColumn<int>("offset");

    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("truncated item") << QByteArray("0501a101 05") << 4;
    QTest::newRow("truncated 4-byte item") << QByteArray("a101 070102") << 2;
    QTest::newRow("truncated long item") << QByteArray("a101fe0500aabb") << 2;
    QTest::newRow("truncated long item header") << QByteArray("a101fe05") << 2;
    QTest::newRow("collection left open") << QByteArray("0901a1010901a100c0") << 9;
    QTest::newRow("end collection without collection") << QByteArray("a101c0c0") << 3;
    QTest::newRow("pop without push") << QByteArray("a101b4c0") << 2;
    // The pushes sit at offsets 2 to 6. Four are accepted and the fifth, at 6, is refused.
    QTest::newRow("push stack overflow") << QByteArray("a101a4a4a4a4a4c0") << 6;
    QTest::newRow("huge report count") << QByteArray("a1017501 96ffff8102c0") << 4;
    // 257 bits is refused at the Report Size item itself; the next row uses 256 and gets past that
    // item.
    QTest::newRow("huge report size") << QByteArray("a101 76010195018102c0") << 2;
    // Each Input adds 256 x 128 bits, which is 4096 bytes. Three of them, 12288 bytes, are
    // accepted; the fourth, at offset 13, brings the data to 16384 bytes before the ID byte is
    // counted.
    QTest::newRow("report longer than hidraw takes") << QByteArray("a101 760001 9580 8102 8102 8102 8102 c0") << 13;
    QTest::newRow("report ID 0") << QByteArray("a1018500c0") << 2;
    QTest::newRow("usage page wider than 16 bits") << QByteArray("0700000100a101c0") << 0;
    QTest::newRow("main item outside a collection") << QByteArray("750895018102") << 4;
    QTest::newRow("no collection") << QByteArray("05010902") << 4;
    // Each opening takes two bytes, so the 33rd starts at 64 and 32 levels are accepted. Offset 66
    // would mean that only the missing ends had been noticed.
    QTest::newRow("collections nested too deep") << QByteArray("a101").repeated(33) << 64;
}

// A refusal must leave no partial result: "a101c0c0" completes one collection before its fault,
// yet none may be returned. Error is dereferenced only after ok() was found false.
void ReportDescriptorTest::malformedDescriptorsAreRefused()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(int, offset);

    const std::vector<std::uint8_t> bytes = Bytes(QByteArray(descriptor).replace(' ', ""));
    const hid::ParsedDescriptor parsed = ParseReportDescriptor(bytes);
    QVERIFY(!parsed.ok());
    QVERIFY(parsed.Collections.empty());
    QVERIFY(!parsed.Error->Message.empty());
    QCOMPARE(parsed.Error->Offset, static_cast<std::size_t>(offset));
}

QTEST_APPLESS_MAIN(ReportDescriptorTest)
#include "test_report_descriptor.moc"
