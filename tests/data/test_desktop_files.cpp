// The desktop files say what the program is and which hardware it is for:
// the udev rule and the AppStream modaliases must cover exactly the
// matrices, the vendor and product range the program matches.

#include "device/led_matrix.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

#include <fnmatch.h>

namespace {

const QString kDataDir = QStringLiteral(LEDS_DATA_DIR);
constexpr int kFirstProduct = device::kLedMatrix.FirstProductId;
constexpr int kLastProduct = device::kLedMatrix.LastProductId;

QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool AnyMatches(const QStringList& patterns, const QString& text)
{
    for (const QString& pattern : patterns)
        if (fnmatch(pattern.toLatin1().constData(), text.toLatin1().constData(), 0) == 0)
            return true;
    return false;
}

} // namespace

class DesktopFilesTest : public QObject {
    Q_OBJECT
private slots:
    void udevRuleGrantsTheSeatUserAndPlugdevExactlyTheMatrices();
    void modaliasesNameExactlyTheMatrices();
    void desktopEntryStartsTheProgramPlainly();
    void desktopEntryOpensTheAnimationType();
};

void DesktopFilesTest::udevRuleGrantsTheSeatUserAndPlugdevExactlyTheMatrices()
{
    const QStringList ruleFiles = QDir(kDataDir).entryList({QStringLiteral("*.rules")}, QDir::Files);
    QCOMPARE(ruleFiles.size(), 1);
    const QString name = ruleFiles.first();
    // uaccess is acted on by 73-seat-late.rules: a rule sorting after it does nothing.
    QVERIFY2(name < QStringLiteral("73-seat-late.rules"), qPrintable(name));
    const QString rules = ReadText(kDataDir + "/" + name);
    QVERIFY(!rules.isEmpty());

    // Which HID devices' nodes it tags is tested by udev itself
    // (check_udev_rule.sh); here, that the pattern of the HID device's name
    // covers every product of the range and no other, as the kernel names
    // the device: BUS:VENDOR:PRODUCT in upper-case hex.
    QStringList idPatterns;
    for (const QString& line : rules.split('\n')) {
        if (line.trimmed().isEmpty() || line.trimmed().startsWith('#'))
            continue;
        QVERIFY2(line.contains(QStringLiteral("SUBSYSTEM==\"hidraw\"")), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("TAG+=\"uaccess\"")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("ATTRS{")), qPrintable(line));
        // The group plugdev, for users without a seat, and nobody else: no
        // mode that opens the node to every user.
        QVERIFY2(line.contains(QStringLiteral("GROUP=\"plugdev\", MODE=\"0660\"")), qPrintable(line));
        QCOMPARE(line.count(QStringLiteral("MODE")), 1);
        QCOMPARE(line.count(QStringLiteral("GROUP")), 1);
        QVERIFY2(!line.contains(QStringLiteral("OWNER")), qPrintable(line));
        const auto id = QRegularExpression(QStringLiteral("DEVPATH==\"\\*/([^.\"]+)\\.")).match(line);
        QVERIFY2(id.hasMatch(), qPrintable(line));
        idPatterns << id.captured(1);
    }
    for (int product = 0; product <= 0xFFFF; ++product) {
        const QString id = QStringLiteral("0003:%1:%2")
                               .arg(device::kLedMatrix.VendorId, 4, 16, QLatin1Char('0'))
                               .arg(product, 4, 16, QLatin1Char('0'))
                               .toUpper();
        QCOMPARE(AnyMatches(idPatterns, id), product >= kFirstProduct && product <= kLastProduct);
    }
    QVERIFY(!AnyMatches(idPatterns, QStringLiteral("0005:07C0:0140")));
}

void DesktopFilesTest::modaliasesNameExactlyTheMatrices()
{
    QXmlStreamReader xml(ReadText(kDataDir + "/org.ledseditor.leds.metainfo.xml"));
    QStringList modaliases;
    bool inProvides = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("provides"))
            inProvides = true;
        else if (xml.isEndElement() && xml.name() == QLatin1String("provides"))
            inProvides = false;
        else if (inProvides && xml.isStartElement() && xml.name() == QLatin1String("modalias"))
            modaliases << xml.readElementText();
    }
    QVERIFY(!xml.hasError());
    QVERIFY(!modaliases.isEmpty());

    // A USB device's modalias, as the kernel writes it: upper-case hex.
    const auto modalias = [](int vendor, int product) {
        return QStringLiteral("usb:v%1p%2d0100dc00dsc00dp00ic03isc00ip00in00")
            .arg(QStringLiteral("%1").arg(vendor, 4, 16, QLatin1Char('0')).toUpper())
            .arg(QStringLiteral("%1").arg(product, 4, 16, QLatin1Char('0')).toUpper());
    };
    for (int product = 0; product <= 0xFFFF; ++product)
        QCOMPARE(AnyMatches(modaliases, modalias(device::kLedMatrix.VendorId, product)),
                 product >= kFirstProduct && product <= kLastProduct);
    QVERIFY(!AnyMatches(modaliases, modalias(device::kLedMatrix.VendorId + 1, kFirstProduct)));
}

void DesktopFilesTest::desktopEntryStartsTheProgramPlainly()
{
    const QString entry = ReadText(kDataDir + "/org.ledseditor.leds.desktop");
    // A file manager hands the one file opened with it as %f.
    QVERIFY(entry.contains(QRegularExpression(QStringLiteral("^Exec=leds %f$"), QRegularExpression::MultilineOption)));
    QVERIFY(entry.contains(QRegularExpression(QStringLiteral("^Categories=.*Utility;"),
                                              QRegularExpression::MultilineOption)));
    QVERIFY(entry.contains(QRegularExpression(QStringLiteral("^Icon=org\\.ledseditor\\.leds$"),
                                              QRegularExpression::MultilineOption)));
    const QString icon = ReadText(kDataDir + "/org.ledseditor.leds.svg");
    QVERIFY(icon.contains(QStringLiteral("<svg")));
}

void DesktopFilesTest::desktopEntryOpensTheAnimationType()
{
    // The type the package defines is the one the menu entry opens: text,
    // by the extension no other matrix editor uses.
    QXmlStreamReader xml(ReadText(kDataDir + "/org.ledseditor.leds.xml"));
    QStringList types, globs, parents;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("mime-type"))
            types << xml.attributes().value(QLatin1String("type")).toString();
        else if (xml.name() == QLatin1String("glob"))
            globs << xml.attributes().value(QLatin1String("pattern")).toString();
        else if (xml.name() == QLatin1String("sub-class-of"))
            parents << xml.attributes().value(QLatin1String("type")).toString();
    }
    QVERIFY(!xml.hasError());
    QCOMPARE(types, QStringList{QStringLiteral("text/x-ledplay")});
    QCOMPARE(globs, QStringList{QStringLiteral("*.ledplay")});
    QCOMPARE(parents, QStringList{QStringLiteral("text/plain")});

    const QString entry = ReadText(kDataDir + "/org.ledseditor.leds.desktop");
    const auto mimeTypes =
        QRegularExpression(QStringLiteral("^MimeType=(.*)$"), QRegularExpression::MultilineOption).match(entry);
    QVERIFY(mimeTypes.hasMatch());
    QCOMPARE(mimeTypes.captured(1).split(QLatin1Char(';'), Qt::SkipEmptyParts), types);
}

QTEST_APPLESS_MAIN(DesktopFilesTest)
#include "test_desktop_files.moc"
