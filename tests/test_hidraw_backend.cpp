// The Linux backend through the real interfaces: libudev enumeration and
// monitor, sysfs and /dev/hidrawN, all emulated by umockdev. The window
// tests run the real window over the real backend.

#include "tests/support/fake_hidraw.h"

#include "tests/support/device_list_started.h"

#include "tests/qt/field_texts.h"
#include "device/device_list.h"
#include "qt/leds_widget.h"
#include "qt/qt_event_loop.h"
#include "tests/support/process_stats.h"
#include "device/linux/hidraw_scan.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <thread>
#include <unistd.h>

using Bytes = std::vector<std::uint8_t>;

namespace {

// A click sends the same report several times, and the node yields one run of bytes: two reports
// of 9 bytes compare as 18.
Bytes Repeated(const Bytes& report, int times)
{
    Bytes all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), report.begin(), report.end());
    return all;
}

// What stands at the listed node by the time it is opened. None is the control case; RegularFile
// and DevNull replace the node in the file system, NoHidrawIoctls leaves a device that cannot
// identify itself, and the last three change part of the identity it answers with.
enum class Impostor {
    None,
    RegularFile,
    DevNull,
    NoHidrawIoctls,
    OtherProduct,
    OtherBus,
    OtherInterface,
};

// Byte 0 is the report ID and stays 0, so row r sits at byte 1 + r. Row 1 with 0x40 gives 00 00 40
// followed by six zeros; at() throws for a row above 7.
Bytes RowReport(std::size_t row, std::uint8_t value)
{
    Bytes report(9, 0);
    report.at(1 + row) = value;
    return report;
}

// The real window over the platform backend. The constructor waits for the first scan but cannot
// fail a test itself, so each test checks Started before it relies on the list.
struct Window {
    // Must stay above Form, which is built from it and has to be destroyed before it.
    qt::QtEventLoop Loop;
    qt::LedsWidget Form{device::CreatePlatformHidBackend(Loop), Loop};
    Window()
    {
        Form.show();
        Started = DeviceListStarted(Form); // the first scan
    }
    // This initializer runs before the constructor body, so it does not overwrite the result
    // stored there.
    bool Started = false;
    // Column c is bit c and row r is byte 1 + r of the report: a click on (6, 1) sets 0x40 in row
    // 1.
    void ClickLed(int c, int r)
    {
        // The click enters at the native window, so Qt has to find the LED under the point as it
        // does for a real mouse.
        QTest::mouseClick(Form.windowHandle(), Qt::LeftButton, {}, Form.Led(c, r)->geometry().center());
    }
};

} // namespace

// Lets the enum travel through addColumn and QFETCH. The macro specializes a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Impostor)

class HidrawBackendTest : public QObject {
    Q_OBJECT
private slots:
    void hidIdIsParsedStrictly_data();
    void hidIdIsParsedStrictly();
    void onlyHidrawNodesAreOpened_data();
    void onlyHidrawNodesAreOpened();

    void listsDevicesInOrderWithTheirCapabilities();
    void hidCapsListsTheSystemsCollections();
    void oneEntryPerTopLevelCollection();
    void clickWritesEachMatchingNodeTwice();
    void onlyTheMatchingCollectionOfANodeIsWritten();
    void nodeGoneBeforeThePassIsSkipped();
    void nodeNowOfAnotherDeviceGetsNothing();
    void onlyANodeThatProvesItselfIsOpened_data();
    void onlyANodeThatProvesItselfIsOpened();
    void forgedUeventsAreLeftOut();
    void failedWriteDoesNotStopTheOthers();
    void writesTheDeviceWouldRefuseAreNotMade();
    void hotPlugAppendsAndRemovesInPlace();
    void plugCyclesLeaveNoDescriptorOpen();

    void readLoadsTheGridFromTheNode();
    void readOfANumberedCollectionSkipsForeignReports();
    void readOfASilentDeviceChangesNothing();
    void readKeepsItsBoundUnderAnEndlessFlood();
    void readThatClaimsTooMuchIsAFailedRead();
};

// A vendor and product of -1 mean that the text must be refused as a whole.
void HidrawBackendTest::hidIdIsParsedStrictly_data()
{
    QTest::addColumn<QString>("hidId");
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("product");
    QTest::newRow("usb") << "0003:000007C0:00000140" << 0x07C0 << 0x0140;
    QTest::newRow("lower case") << "0005:0000046d:0000b012" << 0x046D << 0xB012;
    // Cut to 16 bits, 0x000107C0 would become 0x07C0 and pass for the matrix vendor, so an
    // overlong value has to be refused.
    QTest::newRow("vendor wider than 16 bits") << "0003:000107C0:00000140" << -1 << -1;
    QTest::newRow("missing product") << "0003:000007C0" << -1 << -1;
    QTest::newRow("not hex") << "0003:000007G0:00000140" << -1 << -1;
    QTest::newRow("trailing text") << "0003:000007C0:00000140x" << -1 << -1;
    QTest::newRow("empty field") << "0003::00000140" << -1 << -1;
    QTest::newRow("empty") << "" << -1 << -1;
}

void HidrawBackendTest::hidIdIsParsedStrictly()
{
    QFETCH(QString, hidId);
    QFETCH(int, vendor);
    QFETCH(int, product);
    const auto ids = device::linux_hidraw::ParseHidId(hidId.toStdString());
    // Rows that must be refused carry -1, so the sign of the vendor says whether a result is
    // expected.
    QCOMPARE(ids.has_value(), vendor >= 0);
    if (ids) {
        QCOMPARE(int(ids->VendorID), vendor);
        QCOMPARE(int(ids->ProductID), product);
    }
}

void HidrawBackendTest::onlyHidrawNodesAreOpened_data()
{
    QTest::addColumn<QString>("devNode");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("hidraw0") << "/dev/hidraw0" << true;
    QTest::newRow("hidraw12") << "/dev/hidraw12" << true;
    QTest::newRow("no number") << "/dev/hidraw" << false;
    // Starts exactly like a valid node, so a test of the prefix alone would let it through.
    QTest::newRow("climbs out") << "/dev/hidraw0/../sda" << false;
    QTest::newRow("other node") << "/dev/sda" << false;
    QTest::newRow("relative") << "dev/hidraw0" << false;
}

void HidrawBackendTest::onlyHidrawNodesAreOpened()
{
    QFETCH(QString, devNode);
    QFETCH(bool, accepted);
    // Judges the text alone: no testbed is set up here, and no such node has to exist.
    QCOMPARE(device::linux_hidraw::IsHidrawDevNode(devNode.toStdString()), accepted);
}

void HidrawBackendTest::listsDevicesInOrderWithTheirCapabilities()
{
    FakeHidraw fake;
    fake.Plug(0x07C0, 0x0140, descriptors::kMatrix);
    fake.Plug(0x046A, 0x0011, descriptors::kKeyboard);
    fake.Plug(0x07C0, 0x015F, descriptors::kMatrix);
    qt::QtEventLoop loop;
    device::DeviceList controller(device::CreatePlatformHidBackend(loop), loop);
    QCOMPARE(controller.Count(), 0); // nothing before the event loop runs
    QCoreApplication::processEvents();
    QCOMPARE(controller.Count(), 3);

    const struct {
        // Input and Output are report lengths that include the ID byte: the matrix has eight row
        // bytes and so 9.
        int Vendor, Product, UsagePage, Usage, Input, Output;
        const char* Node;
    } expected[] = {{0x07C0, 0x0140, 0xFF00, 0x80, 9, 9, "/dev/hidraw0"},
                    {0x046A, 0x0011, 0x0001, 0x06, 9, 2, "/dev/hidraw1"},
                    {0x07C0, 0x015F, 0xFF00, 0x80, 9, 9, "/dev/hidraw2"}};
    // The index is checked against the order of plugging, which is also the order of the node
    // numbers.
    for (int i = 0; i < 3; ++i) {
        device::HidDevice& entry = controller.Device(i);
        QCOMPARE(int(entry.VendorID()), expected[i].Vendor);
        QCOMPARE(int(entry.ProductID()), expected[i].Product);
        QCOMPARE(QString::fromStdString(entry.Info().Node), QString::fromLatin1(expected[i].Node));
        QCOMPARE(int(entry.Caps().UsagePage), expected[i].UsagePage);
        QCOMPARE(int(entry.Caps().Usage), expected[i].Usage);
        QCOMPARE(int(entry.Caps().InputReportByteLength), expected[i].Input);
        QCOMPARE(int(entry.Caps().OutputReportByteLength), expected[i].Output);
    }
}

void HidrawBackendTest::hidCapsListsTheSystemsCollections()
{
    FakeHidraw fake;
    fake.Plug(0x07C0, 0x0140, descriptors::kMatrix);
    fake.Plug(0x046A, 0x0011, descriptors::kKeyboard);
    fake.Plug(0x07C0, 0x0141, descriptors::kTwoCollections);
    fake.Plug(0x07C0, 0x0142, descriptors::kUnbalanced);
    auto unreadable = fake.Plug(0x07C0, 0x0143, descriptors::kMatrix);
    // Removed after plugging, so the device is still enumerated and only the read of its
    // descriptor fails.
    QCOMPARE(::unlink(fake.RootPath(unreadable.HidSysPath + "/report_descriptor").c_str()), 0);
    QProcess tool; // inherits the testbed through the environment
    tool.start(QStringLiteral(LEDS_HID_CAPS), QStringList());
    // A tool that hangs or never starts fails here after ten seconds at most, before its output is
    // looked at.
    QVERIFY(tool.waitForFinished(10000));
    // The two devices without a usable descriptor are reported in the output and do not turn the
    // run into a failure.
    QCOMPARE(tool.exitCode(), 0);
    // Five nodes give eight lines: one each for the first two, two for the node with two
    // collections, and two for each unusable one. SkipEmptyParts drops the empty piece after the
    // last line break.
    QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
             (QStringList{"/dev/hidraw0 (07c0:0140): usage_page=0xff00 usage=0x0080 input=9 output=9 feature=0",
                          "/dev/hidraw1 (046a:0011): usage_page=0x0001 usage=0x0006 input=9 output=2 feature=0",
                          "/dev/hidraw2 (07c0:0141): usage_page=0xff00 usage=0x0081 input=0 output=9 feature=0",
                          "/dev/hidraw2 (07c0:0141): usage_page=0xff00 usage=0x0080 input=9 output=9 feature=0",
                          // Nothing declared, and why, on a line of its own.
                          "/dev/hidraw3 (07c0:0142): usage_page=0x0000 usage=0x0000 input=0 output=0 feature=0",
                          "    no capabilities: report descriptor malformed at byte 7: unbalanced collection: "
                          "missing End Collection",
                          "/dev/hidraw4 (07c0:0143): usage_page=0x0000 usage=0x0000 input=0 output=0 feature=0",
                          "    no capabilities: report descriptor unreadable: No such file or directory"}));
}

void HidrawBackendTest::oneEntryPerTopLevelCollection()
{
    FakeHidraw fake;
    fake.Plug(0x07C0, 0x0141, descriptors::kTwoCollections);
    fake.Plug(0x07C0, 0x0142, descriptors::kUnbalanced);
    qt::QtEventLoop loop;
    device::DeviceList controller(device::CreatePlatformHidBackend(loop), loop);
    QCoreApplication::processEvents();
    // Two entries for the first node and one for the second, whose descriptor is unbalanced.
    QCOMPARE(controller.Count(), 3);
    // Collections keep the order of the descriptor, here 0x81 before 0x80, and not the order of
    // their usages.
    QCOMPARE(int(controller.Device(0).Caps().Usage), 0x81);
    QCOMPARE(int(controller.Device(1).Caps().Usage), 0x80);
    // Both entries lead to the same node, so the usage is what tells them apart.
    QCOMPARE(controller.Device(0).Info().Node, controller.Device(1).Info().Node);
    // An unusable descriptor: listed once, with nothing declared, so it never matches.
    QVERIFY(controller.Device(2).Caps() == device::Capabilities{});
}

void HidrawBackendTest::clickWritesEachMatchingNodeTwice()
{
    FakeHidraw fake;
    auto first = fake.Plug(0x07C0, 0x0140, descriptors::kMatrix);
    auto other = fake.Plug(0x07C1, 0x0140, descriptors::kMatrix);
    auto keyboard = fake.Plug(0x046A, 0x0011, descriptors::kKeyboard);
    auto second = fake.Plug(0x07C0, 0x015F, descriptors::kMatrix);
    Window w;
    QVERIFY(w.Started);
    QVERIFY(fake.Written(first, 0).empty()); // start-up writes nothing

    w.ClickLed(6, 1);
    // Column 6 is 1 << 6 = 0x40, and row 1 is byte 2 of the report.
    const Bytes report = RowReport(1, 0x40);
    // Two reports of 9 bytes make 18. Both matching nodes get them, the ends of the product range
    // 0x0140 to 0x015F.
    QCOMPARE(fake.Written(first, 18), Repeated(report, 2));
    QCOMPARE(fake.Written(second, 18), Repeated(report, 2));
    // This one differs from the first device in its vendor alone.
    QVERIFY(fake.Written(other, 0).empty());
    QVERIFY(fake.Written(keyboard, 0).empty());
}

void HidrawBackendTest::onlyTheMatchingCollectionOfANodeIsWritten()
{
    FakeHidraw fake;
    auto node = fake.Plug(0x07C0, 0x0141, descriptors::kTwoCollections);
    Window w;
    QVERIFY(w.Started);
    w.ClickLed(0, 0);
    // Two writes from the collection with usage 0x80; the other would double them.
    QCOMPARE(fake.Written(node, 18), Repeated(RowReport(0, 0x01), 2));
    // The line above took the 18 expected bytes; a write from the collection with usage 0x81 would
    // be left over and show up here.
    QVERIFY(fake.Written(node, 0).empty());
}

void HidrawBackendTest::nodeGoneBeforeThePassIsSkipped()
{
    FakeHidraw fake;
    auto gone = fake.Plug(0x07C0, 0x0140, descriptors::kMatrix);
    auto stays = fake.Plug(0x07C0, 0x0141, descriptors::kMatrix);
    Window w;
    QVERIFY(w.Started);
    // The node disappears; the list does not know yet.
    QCOMPARE(::unlink(fake.RootPath(gone.DevNode).c_str()), 0);
    w.ClickLed(7, 7);
    // The missing node comes first in the list, so the pass has to get past its failed open to
    // reach this one.
    QCOMPARE(fake.Written(stays, 18), Repeated(RowReport(7, 0x80), 2));
    QVERIFY(fake.Written(gone, 0).empty());
    // The failed node does not undo the click: row 7 shows bit 7, which is 80 in hex.
    QCOMPARE(w.Form.Field(7)->text(), QStringLiteral("80"));
}

void HidrawBackendTest::nodeNowOfAnotherDeviceGetsNothing()
{
    FakeHidraw fake;
    auto reused = fake.Plug(0x07C0, 0x0140, descriptors::kMatrix);
    auto genuine = fake.Plug(0x07C0, 0x0141, descriptors::kMatrix);
    // The number was reused: a mouse answers at the node now.
    fake.AnswerAs(reused, {3, 0x046D, 0xC077, "usb-0000:00:14.0-2/input0"});
    Window w;
    // The list is built from what the system says about the device, which still names the matrix;
    // the mismatch shows only when the node itself is asked.
    QVERIFY(w.Started);
    w.ClickLed(1, 0);
    // The genuine matrix behind it in the list is still served, with column 1 as 0x02.
    QCOMPARE(fake.Written(genuine, 18), Repeated(RowReport(0, 0x02), 2));
    QVERIFY(fake.Written(reused, 0).empty());
}

void HidrawBackendTest::onlyANodeThatProvesItselfIsOpened_data()
{
    QTest::addColumn<Impostor>("impostor");
    // Without this control row, a backend that refuses every node would pass the whole table.
    QTest::newRow("the listed device") << Impostor::None;
    QTest::newRow("a regular file at the node") << Impostor::RegularFile;
    QTest::newRow("/dev/null at the node") << Impostor::DevNull;
    QTest::newRow("a character device without hidraw ioctls") << Impostor::NoHidrawIoctls;
    QTest::newRow("another vendor and product") << Impostor::OtherProduct;
    QTest::newRow("the same IDs on Bluetooth") << Impostor::OtherBus;
    QTest::newRow("another interface of the same product") << Impostor::OtherInterface;
}

void HidrawBackendTest::onlyANodeThatProvesItselfIsOpened()
{
    QFETCH(Impostor, impostor);
    FakeHidraw fake;
    // The last argument is false for the two cases that must not answer hidraw ioctls, and true
    // for the others, which start from a genuine identity.
    auto target = fake.Plug(0x07C0, 0x0140, descriptors::kMatrix, 3, impostor != Impostor::DevNull &&
                                                                       impostor != Impostor::NoHidrawIoctls);
    auto healthy = fake.Plug(0x07C0, 0x0141, descriptors::kMatrix);
    qt::QtEventLoop loop;
    device::DeviceList list(device::CreatePlatformHidBackend(loop), loop);
    QCoreApplication::processEvents();
    // The list is complete before the node is tampered with, so entry 0 was made from the real
    // device.
    QCOMPARE(list.Count(), 2);

    const std::string node = fake.RootPath(target.DevNode);
    const QByteArray fileContents("left as it was\n");
    // Only a target plugged with answers has an identity to start from; the two others keep an
    // empty one, which is never handed to the testbed.
    FakeHidraw::Answer answer = impostor == Impostor::DevNull || impostor == Impostor::NoHidrawIoctls
                                    ? FakeHidraw::Answer{}
                                    : fake.Identity(target);
    switch (impostor) {
    case Impostor::RegularFile: {
        // The node has to go first: opening the path for writing while it exists would write to
        // the emulated device and not create a file.
        QCOMPARE(::unlink(node.c_str()), 0);
        QFile file(QString::fromStdString(node));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileContents);
        break;
    }
    case Impostor::DevNull:
        QCOMPARE(::unlink(node.c_str()), 0);
        // A real character device, so a check of the file type alone would not notice the swap.
        QCOMPARE(::symlink("/dev/null", node.c_str()), 0);
        break;
    case Impostor::OtherProduct: answer.Vendor = 0x046D, answer.Product = 0xC077; break;
    // The target was plugged with bus 3; vendor, product and interface stay as they were.
    case Impostor::OtherBus: answer.Bus = 5; break;
    // Bus, vendor and product still agree, so only the physical path can give this one away.
    case Impostor::OtherInterface: answer.Phys = "emulated-0/input1"; break;
    default: break;
    }
    if (impostor == Impostor::OtherProduct || impostor == Impostor::OtherBus || impostor == Impostor::OtherInterface)
        fake.AnswerAs(target, answer);

    const Bytes report = RowReport(2, 0x24);
    const device::IoResult written = list.Device(0).WriteReport(report);
    Bytes readBack(9);
    // Tried even after a failed write, because the read has to refuse the node on its own account.
    const device::IoResult read = list.Device(0).ReadReport(readBack);
    // These transfers run outside ForEach, so the test closes the handles itself.
    list.Device(0).Close();
    // The refusal concerns one entry; its neighbour in the same list must still work.
    QVERIFY(list.Device(1).WriteReport(report).Ok());
    list.Device(1).Close();
    QCOMPARE(fake.Written(healthy, 9), report);

    if (impostor == Impostor::None) {
        QVERIFY(written.Ok());
        QCOMPARE(fake.Written(target, 9), report);
        return;
    }
    // Refused at the open: the impostor is neither written nor read.
    QVERIFY2(!written.Ok() && std::string_view(written.What).starts_with("open"), written.What.data());
    // The text in What names the step that failed. One starting with "open" shows that no read was
    // attempted on the impostor.
    QVERIFY(!read.Ok() && std::string_view(read.What).starts_with("open"));
    if (impostor == Impostor::RegularFile) {
        QFile file(QString::fromStdString(node));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Neither truncated nor written: the file holds what was put there before the transfers.
        QCOMPARE(file.readAll(), fileContents);
    } else if (impostor != Impostor::DevNull) {
        // The null device is left out because it keeps nothing that could be checked; for it the
        // two results have to do.
        QVERIFY(fake.Written(target, 0).empty());
    }
}

void HidrawBackendTest::forgedUeventsAreLeftOut()
{
    FakeHidraw fake;
    auto matrix = fake.Plug(0x07C0, 0x0140, descriptors::kMatrix);
    Window w;
    QVERIFY(w.Started);
    // The baseline: one real device, so the count of 2 further down means that exactly one of the
    // two forged ones got in.
    QCOMPARE(w.Form.Editor().Link().Devices().Count(), 1);
    // A device node outside /dev, and a kernel name that is not hidraw<N>:
    // anyone who may send a uevent can forge both.
    const char* forged = "P: /devices/platform/forged/0003:07C0:0141.0100/hidraw/hidraw7\n"
                         "E: SUBSYSTEM=hidraw\n"
                         "E: DEVNAME=/tmp/not-a-device\n"
                         "A: dev=240:7\\n\n"
                         "L: device=../../../0003:07C0:0141.0100\n"
                         "\n"
                         "P: /devices/platform/forged/0003:07C0:0141.0100\n"
                         "E: SUBSYSTEM=hid\n"
                         "E: HID_ID=0003:000007C0:00000141\n"
                         "\n"
                         "P: /devices/platform/forged2/0003:07C0:0142.0101/hidraw/hidraw9x\n"
                         "E: SUBSYSTEM=hidraw\n"
                         "E: DEVNAME=/dev/hidraw9x\n"
                         "A: dev=240:9\\n\n"
                         "L: device=../../../0003:07C0:0142.0101\n"
                         "\n"
                         "P: /devices/platform/forged2/0003:07C0:0142.0101\n"
                         "E: SUBSYSTEM=hid\n"
                         "E: HID_ID=0003:000007C0:00000142\n";
    GError* error = nullptr;
    // Adds both forged devices while the window is running, so they reach the list through the
    // monitor and not the first scan.
    QVERIFY(umockdev_testbed_add_from_string(fake.Testbed(), forged, &error));
    device::DeviceList& list = w.Form.Editor().Link().Devices();
    // The node of the first is built from its kernel name; the second has none.
    QTRY_COMPARE(list.Count(), 2);
    // The forged DEVNAME pointed into /tmp; had it been used, the entry would lead there.
    QCOMPARE(list.Device(1).Info().Node, std::string("/dev/hidraw7"));
    w.ClickLed(0, 0);
    // The forged entry in the list does not keep the click from the real matrix.
    QCOMPARE(fake.Written(matrix, 18), Repeated(RowReport(0, 0x01), 2));
}

void HidrawBackendTest::failedWriteDoesNotStopTheOthers()
{
    FakeHidraw fake;
    auto failing = fake.Plug(0x07C0, 0x0140, descriptors::kMatrix);
    auto next = fake.Plug(0x07C0, 0x0141, descriptors::kMatrix);
    // Set on the first device in the list, so the pass meets the error before it gets to the
    // healthy one.
    fake.FailWrites(failing, EIO);
    Window w;
    QVERIFY(w.Started);
    w.ClickLed(2, 3);
    // Column 2 is 0x04, and both writes arrive although every write to the device before it fails.
    QCOMPARE(fake.Written(next, 18), Repeated(RowReport(3, 0x04), 2));
    QVERIFY(fake.Written(failing, 0).empty());
}

void HidrawBackendTest::writesTheDeviceWouldRefuseAreNotMade()
{
    FakeHidraw fake;
    auto numbered = fake.Plug(0x07C0, 0x0140, descriptors::kNumberedMatrix);
    auto oneByte = fake.Plug(0x07C0, 0x0141, descriptors::kOneByteOutput);
    auto plain = fake.Plug(0x07C0, 0x0142, descriptors::kMatrix);
    Window w;
    QVERIFY(w.Started);
    w.ClickLed(0, 5);
    // Shows that the click did go out, so the empty result for the last device below is not for
    // want of a click.
    QCOMPARE(fake.Written(plain, 18).size(), std::size_t{18});
    // The numbered matrix gets its report ID in byte 0, not a report it would refuse.
    Bytes withId = RowReport(5, 0x01);
    // The form's own report has 0 in this byte; the ID is put in for each device on the way out,
    // since the plain matrix takes the same click.
    withId[0] = 0x01;
    QCOMPARE(fake.Written(numbered, 18), Repeated(withId, 2));
    QVERIFY(fake.Written(oneByte, 0).empty());
}

void HidrawBackendTest::hotPlugAppendsAndRemovesInPlace()
{
    FakeHidraw fake;
    auto a = fake.Plug(0x07C0, 0x0140, descriptors::kMatrix);
    auto b = fake.Plug(0x07C0, 0x0141, descriptors::kMatrix);
    auto c = fake.Plug(0x07C0, 0x0142, descriptors::kMatrix);
    Window w;
    QVERIFY(w.Started);
    device::DeviceList& list = w.Form.Editor().Link().Devices();
    QCOMPARE(list.Count(), 3);

    auto late = fake.Plug(0x07C0, 0x0143, descriptors::kMatrix);
    // The arrival comes in through the monitor, so the list changes only while the event loop
    // runs; QTRY_COMPARE keeps it running until the count fits or time is up.
    QTRY_COMPARE(list.Count(), 4);
    // The newcomer is appended as index 3, behind the three that were there.
    QCOMPARE(int(list.Device(3).ProductID()), 0x0143);
    QVERIFY(fake.Written(late, 0).empty()); // arrival alone sends nothing

    // Taken from the middle, at index 1: the two behind it move up by one and keep their order.
    fake.Unplug(b);
    QTRY_COMPARE(list.Count(), 3);
    QCOMPARE(int(list.Device(0).ProductID()), 0x0140);
    QCOMPARE(int(list.Device(1).ProductID()), 0x0142);
    QCOMPARE(int(list.Device(2).ProductID()), 0x0143);

    w.ClickLed(3, 3);
    // The survivors on both sides of the gap and the late arrival all get the click, column 3 as
    // 0x08.
    for (auto* device : {&a, &c, &late})
        QCOMPARE(fake.Written(*device, 18), Repeated(RowReport(3, 0x08), 2));
}

void HidrawBackendTest::plugCyclesLeaveNoDescriptorOpen()
{
    FakeHidraw fake;
    fake.Plug(0x07C0, 0x0140, descriptors::kMatrix);
    qt::QtEventLoop loop;
    device::DeviceList list(device::CreatePlatformHidBackend(loop), loop);
    QCoreApplication::processEvents();
    // Opens the node through the write, and ForEach is to close it again. The result does not
    // matter here, and true keeps the pass going to the next entry.
    const auto writeEach = [](device::HidDevice& HidDev, int) {
        const std::uint8_t report[9] = {};
        HidDev.WriteReport(report);
        return true;
    };
    // One pass before the cycles, so that whatever is opened once on first use is not taken for a
    // leak.
    list.ForEach(writeEach);
    // Counted from the end of the first cycle, beside umockdev's own ends of
    // its ioctl connections (under the testbed's ioctl/ folder), which its
    // thread closes some time after we closed the node.
    const QByteArray emulationSockets = QByteArray::fromStdString(fake.RootPath("/ioctl/"));
    QMap<int, QByteArray> fdsAfterFirstCycle;
    for (int cycle = 0; cycle < 100; ++cycle) {
        // Taken at the start of cycle 1, when cycle 0 has run in full. The 99 cycles that follow
        // must add nothing, so a leak of one descriptor in each would show as 99.
        if (cycle == 1)
            fdsAfterFirstCycle = OpenFdsBesideSocketsUnder(emulationSockets);
        auto device = fake.Plug(0x07C0, 0x0141, descriptors::kMatrix);
        // The list has to have seen the arrival before the pass, or the new node would not be
        // written at all.
        QTRY_COMPARE(list.Count(), 2);
        list.ForEach(writeEach);
        // Takes the report off the node before it is unplugged; its contents are checked by other
        // tests.
        fake.Written(device, 9);
        fake.Unplug(device);
        QTRY_COMPARE(list.Count(), 1);
    }
    const QMap<int, QByteArray> fdsAtEnd = OpenFdsBesideSocketsUnder(emulationSockets);
    // Compares how many are open and not which numbers they have, since a descriptor may be closed
    // and reopened under another number. The difference is only worked out for the message.
    QVERIFY2(fdsAtEnd.size() == fdsAfterFirstCycle.size(), qPrintable(FdDifference(fdsAfterFirstCycle, fdsAtEnd)));
}

void HidrawBackendTest::readLoadsTheGridFromTheNode()
{
    FakeHidraw fake;
    auto matrix = fake.Plug(0x07C0, 0x0140, descriptors::kMatrix);
    Window w;
    QVERIFY(w.Started);
    // hidraw hands over a report without ID byte for a device without IDs.
    // An emulated node keeps what is fed before the program opens it, which
    // real hidraw does not: this shows the read path and its layout, not
    // which report a real device delivers first.
    fake.Feed(matrix, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
    QTest::mouseClick(w.Form.Read, Qt::LeftButton);
    // Eight bytes were fed and nine are reported: the read puts an ID byte in front, so the rows
    // start at byte 1 as they do for a write.
    QCOMPARE(int(w.Form.Editor().LastReadBytes()), 9);
    for (int r = 0; r < 8; ++r) {
        // Row r holds 1 << r as two hex digits, so row 0 shows 01, row 4 shows 10 and row 7 shows
        // 80.
        QCOMPARE(w.Form.Field(r)->text(), QStringLiteral("%1").arg(1 << r, 2, 16, QLatin1Char('0')).toUpper());
        // With one bit in each row, the lit LEDs form the diagonal; swapped bits or shifted rows
        // would break it.
        for (int c = 0; c < 8; ++c)
            QCOMPARE(w.Form.Led(c, r)->Down(), c == r);
    }
    // Fed data began with 0x01, so a 0 here shows that the first row was not taken for a report
    // ID.
    QCOMPARE(w.Form.Editor().Shown().Report()[0], 0);
    QVERIFY(fake.Written(matrix, 0).empty()); // a read sends nothing
}

void HidrawBackendTest::readOfANumberedCollectionSkipsForeignReports()
{
    FakeHidraw fake;
    auto matrix = fake.Plug(0x07C0, 0x0140, descriptors::kNumberedMatrix);
    Window w;
    QVERIFY(w.Started);
    // Report ID 2 is not the collection's: skipped, and the wait goes on.
    fake.Feed(matrix, {0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    // The first byte is the ID; 0x81 belongs to row 0 and 0x18 to row 7, so both ends of the
    // layout are checked.
    fake.Feed(matrix, {0x01, 0x81, 0, 0, 0, 0, 0, 0, 0x18});
    QTest::mouseClick(w.Form.Read, Qt::LeftButton);
    // Here the ID came with the report, so the nine bytes are the nine fed and none is added.
    QCOMPARE(int(w.Form.Editor().LastReadBytes()), 9);
    QCOMPARE(w.Form.Field(0)->text(), QStringLiteral("81"));
    QCOMPARE(w.Form.Field(1)->text(), QStringLiteral("00"));
    QCOMPARE(w.Form.Field(7)->text(), QStringLiteral("18"));
    QCOMPARE(w.Form.Editor().Shown().Report()[0], 0x01); // the ID read stays in the buffer, never goes out
}

void HidrawBackendTest::readOfASilentDeviceChangesNothing()
{
    FakeHidraw fake;
    auto matrix = fake.Plug(0x07C0, 0x0140, descriptors::kMatrix);
    Window w;
    QVERIFY(w.Started);
    // Gives the form something to lose: on an untouched grid, a read that wrongly cleared it would
    // go unnoticed.
    w.ClickLed(4, 4);
    fake.Written(matrix, 18);
    const device::LedReport before = w.Form.Editor().Shown().Report();
    // Nothing is fed: the read gives up at its bound, and nothing changes.
    QTest::mouseClick(w.Form.Read, Qt::LeftButton);
    QCOMPARE(int(w.Form.Editor().LastReadBytes()), 0);
    // Compares the whole report, ID byte included, with the copy taken before the read.
    QCOMPARE(w.Form.Editor().Shown().Report(), before);
    QCOMPARE(w.Form.Field(4)->text(), QStringLiteral("10"));
    QVERIFY(w.Form.Led(4, 4)->Down());
}

void HidrawBackendTest::readKeepsItsBoundUnderAnEndlessFlood()
{
    FakeHidraw fake;
    auto matrix = fake.Plug(0x07C0, 0x0140, descriptors::kNumberedMatrix);
    Window w;
    QVERIFY(w.Started);
    // Reports of ID 2, which is not the collection's, for as long as the
    // read runs: only a read that keeps its bound on every path returns,
    // and the test's own time-out fails one that does not.
    std::atomic<bool> stop = false;
    // A thread of its own, because the click below returns only when the read has ended.
    std::thread flood([&] {
        // Nine bytes of 0x02; the first one makes it a report with ID 2.
        const Bytes foreign(9, 0x02);
        while (!stop) {
            // EAGAIN means that the node's buffer is full. The wait for room ends after 10 ms at
            // the latest, so the loop soon looks at stop again.
            if (::write(matrix.Master, foreign.data(), foreign.size()) < 0 && errno == EAGAIN) {
                pollfd room{matrix.Master, POLLOUT, 0};
                ::poll(&room, 1, 10);
            }
        }
    });
    QTest::mouseClick(w.Form.Read, Qt::LeftButton);
    stop = true;
    // Joined before any check: a failing QCOMPARE leaves the function, and destroying a thread
    // that is still joinable ends the program. The thread also uses matrix and stop, which must
    // outlive it.
    flood.join();
    // All those foreign reports count for nothing, as if the device had been silent.
    QCOMPARE(int(w.Form.Editor().LastReadBytes()), 0);
    QCOMPARE(FieldTexts(w.Form), QStringList(8, QStringLiteral("00")));
}

void HidrawBackendTest::readThatClaimsTooMuchIsAFailedRead()
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's read() wrapper marks every claimed byte as written
    // and reports that itself, before the program can look at the count.
    QSKIP("an over-claiming read() cannot be emulated under AddressSanitizer");
#endif
    FakeHidraw fake;
    auto matrix = fake.Plug(0x07C0, 0x0140, descriptors::kMatrix);
    Window w;
    QVERIFY(w.Started);
    fake.Feed(matrix, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
    fake.OverclaimReads(matrix, 40); // read() answers 8 + 40 bytes to a request for 8
    QTest::mouseClick(w.Form.Read, Qt::LeftButton);
    // A count of 48 for a request of 8 cannot be true, so the read counts as failed; it is not cut
    // down to the 8 bytes that did arrive.
    QCOMPARE(int(w.Form.Editor().LastReadBytes()), 0);
    // Even the valid bytes fed above must not reach the form, which still shows its initial state.
    QCOMPARE(w.Form.Editor().Shown().Report(), device::LedReport{});
    QCOMPARE(FieldTexts(w.Form), QStringList(8, QStringLiteral("00")));
}

LEDS_UMOCKDEV_TEST_MAIN(HidrawBackendTest)

#include "test_hidraw_backend.moc"
