// The device list and its entries over the in-memory backend: matching,
// enumeration, what is opened and closed, and how rescans keep the order.

#include "device_match.h"
#include "hid_device_controller.h"
#include "memory_hid_backend.h"
#include "qt_event_loop.h"

#include <QCoreApplication>
#include <QTest>

#include <cerrno>

using hid::MemoryHidBackend;
using hid::THidDevice;
using hid::THidDeviceController;

namespace {

// A controller over a memory backend, with the first scan already run.
struct Fixture {
    // Declared first because the backend and the controller are built from it; members are
    // destroyed in reverse order, so it also outlives the controller.
    TQtEventLoop loop;
    // The controller's unique_ptr owns this object; the raw pointer is kept so that tests can plug
    // devices and read the counters.
    MemoryHidBackend* backend = new MemoryHidBackend(loop);
    THidDeviceController controller{std::unique_ptr<hid::HidBackend>(backend), loop};

    std::string Plug(std::uint16_t vendor, std::uint16_t product, std::uint16_t usage = 0x80)
    {
        // The name returned is the one the listed entry carries as its Identity, so tests can
        // compare the two directly.
        return backend->Plug(vendor, product, MemoryHidBackend::Collection(usage, 9, 9));
    }
    // Plugging and unplugging show up in the list only after this has run the pending scan.
    void Settle() { QCoreApplication::processEvents(); }
    std::vector<std::string> Listed()
    {
        std::vector<std::string> names;
        for (int i = 0; i < controller.Count(); ++i)
            names.push_back(controller.Device(i).Info().Identity);
        return names;
    }
};

} // namespace

class DeviceListTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls a slot ending in _data first to fill a table, then runs the slot of the same
    // name once for each row.
    void matchingRule_data();
    void matchingRule();
    void firstScanRunsFromTheEventLoop();
    void enumerationOffersInOrderAndStopsAtFalse();
    void everyHandleIsClosedWhenTheCallReturns();
    void rescanKeepsEntriesInPlace();
    void capabilitiesAreAskedForOnce();
    void writesTheDeviceWouldRefuseNeverReachIt_data();
    void writesTheDeviceWouldRefuseNeverReachIt();
    void refusedOpenFailsTheTransfer();
};

void DeviceListTest::matchingRule_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("product");
    QTest::addColumn<int>("usage");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<bool>("capsAsked");

    // This row and the next are the two ends of the product range, both inside it; the two after
    // them lie one step outside.
    QTest::newRow("first product") << 0x07C0 << 0x0140 << 0x80 << true << true;
    QTest::newRow("last product") << 0x07C0 << 0x015F << 0x80 << true << true;
    QTest::newRow("product below range") << 0x07C0 << 0x013F << 0x80 << false << false;
    QTest::newRow("product above range") << 0x07C0 << 0x0160 << 0x80 << false << false;
    QTest::newRow("other vendor") << 0x07C1 << 0x0140 << 0x80 << false << false;
    // Vendor and product fit here, so the usage has to be looked up before the device can be
    // turned down.
    QTest::newRow("other usage") << 0x07C0 << 0x0150 << 0x81 << false << true;
}

void DeviceListTest::matchingRule()
{
    QFETCH(int, vendor);
    QFETCH(int, product);
    QFETCH(int, usage);
    QFETCH(bool, matches);
    QFETCH(bool, capsAsked);

    Fixture f;
    const std::string name = f.Plug(vendor, product, usage);
    f.Settle();
    QCOMPARE(hid::kLedMatrix.Match(f.controller.Device(0)), matches);
    // A wrong vendor or product must be rejected without a capability query, so the count stays 0
    // for those rows.
    QCOMPARE(f.backend->CapabilityQueries(name), capsAsked ? 1 : 0);
    QCOMPARE(f.backend->Opens(name), 0); // matching opens nothing
}

void DeviceListTest::firstScanRunsFromTheEventLoop()
{
    Fixture f;
    f.Plug(0x07C0, 0x0140);
    QCOMPARE(f.controller.Count(), 0);
    f.Settle();
    QCOMPARE(f.controller.Count(), 1);
}

void DeviceListTest::enumerationOffersInOrderAndStopsAtFalse()
{
    Fixture f;
    const std::string a = f.Plug(0x07C0, 0x0140), b = f.Plug(0x1234, 0x0001), c = f.Plug(0x07C0, 0x0141);
    f.Settle();

    std::vector<std::pair<std::string, int>> offered;
    f.controller.OnEnumerate = [&](THidDevice& HidDev, int Idx) {
        offered.emplace_back(HidDev.Info().Identity, Idx);
        return true;
    };
    QCOMPARE(f.controller.Enumerate(), 3);
    QCOMPARE(offered, (std::vector<std::pair<std::string, int>>{{a, 0}, {b, 1}, {c, 2}}));

    offered.clear();
    f.controller.OnEnumerate = [&](THidDevice& HidDev, int Idx) {
        offered.emplace_back(HidDev.Info().Identity, Idx);
        // True for index 0 and false for index 1: the entry that gets the false has been offered
        // and counts, so the result is 2 of 3.
        return Idx < 1;
    };
    QCOMPARE(f.controller.Enumerate(), 2);
    QCOMPARE(offered.size(), std::size_t{2});

    // Without a callback nothing is offered, and the count is 0 although three devices are listed.
    f.controller.OnEnumerate = nullptr;
    QCOMPARE(f.controller.Enumerate(), 0);
}

void DeviceListTest::everyHandleIsClosedWhenTheCallReturns()
{
    Fixture f;
    const std::string a = f.Plug(0x07C0, 0x0140), b = f.Plug(0x07C0, 0x0141);
    f.Settle();
    std::vector<int> openDuringCall;
    int writesDone = 0;
    f.controller.OnEnumerate = [&](THidDevice& HidDev, int) {
        const std::uint8_t report[9] = {};
        writesDone += HidDev.WriteReport(report).ok();
        writesDone += HidDev.WriteReport(report).ok(); // the second write reuses the open handle
        openDuringCall.push_back(f.backend->OpenConnections());
        return true;
    };
    f.controller.Enumerate();
    // Two devices with two successful writes each.
    QCOMPARE(writesDone, 4);
    // A handle left open after the first callback would make the second number 2.
    QCOMPARE(openDuringCall, (std::vector<int>{1, 1}));
    QCOMPARE(f.backend->OpenConnections(), 0);
    QCOMPARE(f.backend->Opens(a), 1);
    QCOMPARE(f.backend->Opens(b), 1);
}

void DeviceListTest::rescanKeepsEntriesInPlace()
{
    Fixture f;
    const std::string a = f.Plug(0x07C0, 0x0140), b = f.Plug(0x07C0, 0x0141), c = f.Plug(0x07C0, 0x0142);
    f.Settle();
    // The address is taken before the rescan, to show later that the entry itself moved from index
    // 2 to 1 and was not rebuilt.
    THidDevice* entryOfC = &f.controller.Device(2);
    (void)f.controller.Device(2).Caps();

    f.backend->Unplug(b);
    f.Settle();
    QCOMPARE(f.Listed(), (std::vector<std::string>{a, c}));
    QCOMPARE(&f.controller.Device(1), entryOfC); // the same entry, caps and all
    QCOMPARE(f.backend->CapabilityQueries(c), 1);

    const std::string d = f.Plug(0x07C0, 0x0143);
    f.Settle();
    // The newcomer goes to the end; the place that b left is not filled.
    QCOMPARE(f.Listed(), (std::vector<std::string>{a, c, d}));
}

void DeviceListTest::capabilitiesAreAskedForOnce()
{
    Fixture f;
    const std::string a = f.Plug(0x07C0, 0x0140);
    f.Settle();
    THidDevice& entry = f.controller.Device(0);
    QCOMPARE(entry.Caps().OutputReportByteLength, std::uint16_t{9});
    QCOMPARE(entry.Caps().Usage, std::uint16_t{0x80});
    // Two calls to Caps() above, one query: the entry keeps the first answer.
    QCOMPARE(f.backend->CapabilityQueries(a), 1);
}

void DeviceListTest::writesTheDeviceWouldRefuseNeverReachIt_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<int>("reportId");
    QTest::addColumn<bool>("reachesDevice");

    QTest::newRow("unnumbered, ID byte 0") << QByteArray(9, '\0') << 0 << true;
    QTest::newRow("no bytes") << QByteArray() << 0 << false;
    QTest::newRow("ID byte only") << QByteArray(1, '\0') << 0 << false;
    // A collection without report IDs takes only 0 in the first byte.
    QTest::newRow("unnumbered, ID byte 1") << QByteArray("\x01\x00", 2) << 0 << false;
    // Two bytes against a declared length of nine: a short report is still passed on, as long as
    // its ID fits.
    QTest::newRow("numbered, declared ID") << QByteArray("\x05\x00", 2) << 5 << true;
    QTest::newRow("numbered, ID byte 0") << QByteArray(9, '\0') << 5 << false;
}

void DeviceListTest::writesTheDeviceWouldRefuseNeverReachIt()
{
    QFETCH(QByteArray, report);
    QFETCH(int, reportId);
    QFETCH(bool, reachesDevice);

    Fixture f;
    const std::string a =
        f.backend->Plug(0x07C0, 0x0140, MemoryHidBackend::Collection(0x80, 9, 9, static_cast<std::uint8_t>(reportId)));
    f.Settle();
    const std::vector<std::uint8_t> bytes(report.begin(), report.end());
    QCOMPARE(f.controller.Device(0).WriteReport(bytes).ok(), reachesDevice);
    QCOMPARE(f.backend->WritesTo(a).size(), std::size_t{reachesDevice ? 1u : 0u});
    // A refused report must fail before the node is opened, not merely before the write.
    QCOMPARE(f.backend->Opens(a), reachesDevice ? 1 : 0);
}

void DeviceListTest::refusedOpenFailsTheTransfer()
{
    Fixture f;
    const std::string a = f.Plug(0x07C0, 0x0140);
    f.Settle();
    // Refused only after the scan, so the entry is already listed when its open fails.
    f.backend->RefuseOpen(a, EACCES);
    const std::uint8_t report[9] = {};
    const hid::IoResult result = f.controller.Device(0).WriteReport(report);
    // The error number of the open reaches the caller through the result of the write.
    QCOMPARE(result.Errno, EACCES);
    QVERIFY(!f.controller.Device(0).IsOpen());
    QVERIFY(f.backend->Writes().empty());
}

// No window is shown, so a QCoreApplication is enough; Settle() needs one to process events.
QTEST_GUILESS_MAIN(DeviceListTest)
#include "test_device_list.moc"
