// The device list over the in-memory backend: the matching rule, the order
// of a pass, handles closed after each pass, rescans that keep entries
// in place, and the writes the device would refuse.

#include "tests/support/manual_event_loop.h"

#include "device/device_list.h"
#include "device/led_matrix.h"
#include "device/memory_hid_backend.h"

#include <doctest/doctest.h>

#include <cerrno>

using device::MemoryHidBackend;
using device::HidDevice;

namespace {

// A device list over a memory backend; Settle() turns the loop, which runs
// the first scan and the rescans that plugging posts.
struct Fixture {
    // Members are built in the order they are declared, and both the backend and the list take
    // this loop in their initializers, so it has to come first; it is then also destroyed last.
    ManualEventLoop Loop;
    // The unique_ptr built on the next line takes ownership, so this raw pointer is only a way to
    // reach the fake from a test. It must not be deleted here, and it needs to stay declared
    // before Devices, whose initializer reads it.
    MemoryHidBackend* Backend = new MemoryHidBackend(Loop);
    device::DeviceList Devices{std::unique_ptr<device::HidBackend>(Backend), Loop};

    // Returns the key that the entry later reports as Info().Key, which lets tests compare plugged
    // names with listed ones. The entry is not in the list until Settle() has run the posted scan.
    std::string Plug(std::uint16_t vendor, std::uint16_t product, std::uint16_t usage = 0x80)
    {
        return Backend->Plug(vendor, product, MemoryHidBackend::Collection(usage, 9, 9));
    }
    void Settle() { Loop.RunPending(); }
    // Gives the keys in list order, so one comparison checks both which entries are present and
    // where they stand.
    std::vector<std::string> Listed()
    {
        std::vector<std::string> names;
        for (int i = 0; i < Devices.Count(); ++i)
            names.push_back(Devices.Device(i).Info().Key);
        return names;
    }
};

} // namespace

TEST_CASE("the matching rule tests vendor and product before it asks for capabilities")
{
    // The product range includes both ends: 0x0140 and 0x015F match, while 0x013F and 0x0160 do
    // not. Only the last row passes vendor and product and then fails on usage, so it is the one
    // mismatch that costs a capability query.
    const struct {
        const char* Name;
        std::uint16_t Vendor, Product, Usage;
        bool Matches, CapsAsked;
    } cases[] = {
        {"first product", 0x07C0, 0x0140, 0x80, true, true},
        {"last product", 0x07C0, 0x015F, 0x80, true, true},
        {"product below range", 0x07C0, 0x013F, 0x80, false, false},
        {"product above range", 0x07C0, 0x0160, 0x80, false, false},
        {"other vendor", 0x07C1, 0x0140, 0x80, false, false},
        {"other usage", 0x07C0, 0x0150, 0x81, false, true},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Name);
        Fixture f;
        const std::string name = f.Plug(c.Vendor, c.Product, c.Usage);
        f.Settle();
        // Devices that do not match are listed too, so Device(0) exists in every row; the rule is
        // applied to an entry and does not filter the scan.
        CHECK(device::kLedMatrix.Match(f.Devices.Device(0)) == c.Matches);
        CHECK(f.Backend->CapabilityQueries(name) == (c.CapsAsked ? 1 : 0));
        CHECK(f.Backend->Opens(name) == 0); // matching opens nothing
    }
}

TEST_CASE("the first scan runs from the event loop, not from the constructor")
{
    Fixture f;
    f.Plug(device::kLedMatrix.VendorId, 0x0140);
    CHECK(f.Devices.Count() == 0);
    f.Settle();
    CHECK(f.Devices.Count() == 1);
}

TEST_CASE("a pass offers the entries in list order and stops after the first false")
{
    Fixture f;
    const std::string a = f.Plug(device::kLedMatrix.VendorId, 0x0140), b = f.Plug(0x1234, 0x0001),
                      c = f.Plug(device::kLedMatrix.VendorId, 0x0141);
    f.Settle();

    std::vector<std::pair<std::string, int>> offered;
    CHECK(f.Devices.ForEach([&](HidDevice& entry, int index) {
        offered.emplace_back(entry.Info().Key, index);
        return true;
    }) == 3);
    // The entry with vendor 0x1234 is offered as well, so a callback that wants only matrices has
    // to test for them itself.
    CHECK(offered == std::vector<std::pair<std::string, int>>{{a, 0}, {b, 1}, {c, 2}});

    offered.clear();
    CHECK(f.Devices.ForEach([&](HidDevice& entry, int index) {
        offered.emplace_back(entry.Info().Key, index);
        // Index 0 gives true and index 1 gives false, so the third entry is not offered. The
        // return value counts the entry that stopped the pass, hence 2 and not 1.
        return index < 1;
    }) == 2);
    CHECK(offered.size() == 2);

    // An empty callback is accepted and counts as no entries offered, even with three in the list.
    CHECK(f.Devices.ForEach(nullptr) == 0);
}

TEST_CASE("every handle opened during a call is closed when it returns")
{
    Fixture f;
    const std::string a = f.Plug(device::kLedMatrix.VendorId, 0x0140), b = f.Plug(device::kLedMatrix.VendorId, 0x0141);
    f.Settle();
    std::vector<int> openDuringCall;
    int writesDone = 0;
    f.Devices.ForEach([&](HidDevice& entry, int) {
        const std::uint8_t report[9] = {};
        // The entry is opened on demand by its first write. Each success adds 1, so two entries
        // with two writes each make 4.
        writesDone += entry.WriteReport(report).Ok();
        writesDone += entry.WriteReport(report).Ok(); // the second write reuses the open handle
        openDuringCall.push_back(f.Backend->OpenConnections());
        return true;
    });
    CHECK(writesDone == 4);
    // The second call also sees a single connection, which shows that the first entry's handle was
    // closed before the next entry was offered and not merely at the end of the pass.
    CHECK(openDuringCall == std::vector<int>{1, 1});
    CHECK(f.Backend->OpenConnections() == 0);
    CHECK(f.Backend->Opens(a) == 1);
    CHECK(f.Backend->Opens(b) == 1);
}

TEST_CASE("a rescan keeps the entries still present in place and appends new ones")
{
    Fixture f;
    const std::string a = f.Plug(device::kLedMatrix.VendorId, 0x0140), b = f.Plug(device::kLedMatrix.VendorId, 0x0141),
                      c = f.Plug(device::kLedMatrix.VendorId, 0x0142);
    f.Settle();
    // The address is kept across the rescan to prove identity: after b goes, c moves from index 2
    // to index 1 but must remain the same object.
    HidDevice* entryOfC = &f.Devices.Device(2);
    (void)f.Devices.Device(2).Caps();

    f.Backend->Unplug(b);
    f.Settle();
    CHECK(f.Listed() == std::vector<std::string>{a, c});
    CHECK(&f.Devices.Device(1) == entryOfC); // the same entry, caps and all
    // The one query is the Caps() call made before the unplug; a rescan that rebuilt or
    // re-examined the entry would raise the count.
    CHECK(f.Backend->CapabilityQueries(c) == 1);

    const std::string d = f.Plug(device::kLedMatrix.VendorId, 0x0143);
    f.Settle();
    CHECK(f.Listed() == std::vector<std::string>{a, c, d});
}

TEST_CASE("capabilities are asked for once per entry")
{
    Fixture f;
    const std::string a = f.Plug(device::kLedMatrix.VendorId, 0x0140);
    f.Settle();
    HidDevice& entry = f.Devices.Device(0);
    CHECK(entry.Caps().OutputReportByteLength == 9);
    CHECK(entry.Caps().Usage == 0x80);
    CHECK(f.Backend->CapabilityQueries(a) == 1);
}

TEST_CASE("writes the device would refuse never reach it")
{
    // The first byte of a report is its ID: 0 for an unnumbered device, the declared ID for a
    // numbered one. At least one byte must follow it, but a report shorter than the declared 9
    // bytes is let through, as {5, 0} shows.
    const struct {
        const char* Name;
        std::vector<std::uint8_t> Report;
        std::uint8_t ReportId;
        bool ReachesDevice;
    } cases[] = {
        {"unnumbered, ID byte 0", std::vector<std::uint8_t>(9, 0), 0, true},
        {"no bytes", {}, 0, false},
        {"ID byte only", {0}, 0, false},
        {"unnumbered, ID byte 1", {1, 0}, 0, false},
        {"numbered, declared ID", {5, 0}, 5, true},
        {"numbered, ID byte 0", std::vector<std::uint8_t>(9, 0), 5, false},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Name);
        Fixture f;
        const std::string a =
            f.Backend->Plug(device::kLedMatrix.VendorId, 0x0140, MemoryHidBackend::Collection(0x80, 9, 9, c.ReportId));
        f.Settle();
        CHECK(f.Devices.Device(0).WriteReport(c.Report).Ok() == c.ReachesDevice);
        CHECK(f.Backend->WritesTo(a).size() == (c.ReachesDevice ? 1u : 0u));
        // A refused report leaves the open count at 0, so the check has to come before the node is
        // opened.
        CHECK(f.Backend->Opens(a) == (c.ReachesDevice ? 1 : 0));
    }
}

TEST_CASE("a refused open fails the transfer with its error")
{
    Fixture f;
    const std::string a = f.Plug(device::kLedMatrix.VendorId, 0x0140);
    f.Settle();
    f.Backend->RefuseOpen(a, EACCES);
    const std::uint8_t report[9] = {};
    // WriteReport opens the closed entry itself, so the error of that open comes back as the
    // result of the write.
    const device::IoResult result = f.Devices.Device(0).WriteReport(report);
    CHECK(result.Errno == EACCES);
    CHECK_FALSE(f.Devices.Device(0).IsOpen());
    CHECK(f.Backend->Writes().empty());
}

TEST_CASE("a failure is gone by whether the device is still there, not by its error")
{
    // ENOENT and ENXIO from an open mean gone even while the device is still listed. The other
    // errors are kept if the device is present and become ENODEV if it is not, so EPROTO on a
    // write gives EPROTO or ENODEV depending on StillThere alone.
    enum class Step { Open, Write, Read };
    const struct {
        const char* Name;
        Step Failing;
        int Errno; // what the system answers
        bool StillThere;
        int Outcome; // what the entry reports: ENODEV is gone
    } cases[] = {
        {"write, USB error, unplugged", Step::Write, EPROTO, false, ENODEV},
        {"write, USB error, still there", Step::Write, EPROTO, true, EPROTO},
        {"write, time-out, unplugged", Step::Write, ETIMEDOUT, false, ENODEV},
        {"write, time-out, still there (a stall)", Step::Write, ETIMEDOUT, true, ETIMEDOUT},
        {"write, I/O error, unplugged", Step::Write, EIO, false, ENODEV},
        {"write, broken pipe, still there", Step::Write, EPIPE, true, EPIPE},
        {"write, no such device, still listed", Step::Write, ENODEV, true, ENODEV},
        {"open, refused, unplugged", Step::Open, EACCES, false, ENODEV},
        {"open, refused, still there", Step::Open, EACCES, true, EACCES},
        {"open, busy, still there", Step::Open, EBUSY, true, EBUSY},
        {"open, no such node", Step::Open, ENOENT, true, ENODEV},
        {"open, no such address", Step::Open, ENXIO, true, ENODEV},
        {"read, I/O error, unplugged", Step::Read, EIO, false, ENODEV},
        {"read, I/O error, still there", Step::Read, EIO, true, EIO},
        {"read, nothing in time, unplugged", Step::Read, ETIMEDOUT, false, ENODEV},
        {"read, nothing in time, still there", Step::Read, ETIMEDOUT, true, ETIMEDOUT},
    };
    for (const auto& c : cases) {
        const std::string name = c.Name;
        CAPTURE(name);
        Fixture f;
        const std::string a = f.Plug(device::kLedMatrix.VendorId, 0x0140);
        f.Settle();
        HidDevice& entry = f.Devices.Device(0);
        // An open fault has to be set before the first open. For the other steps the entry is
        // opened here, while the device is still present, so that the failure comes from the
        // transfer itself.
        if (c.Failing == Step::Open)
            f.Backend->RefuseOpen(a, c.Errno);
        else
            REQUIRE(entry.Open().Ok());
        if (c.Failing == Step::Write)
            f.Backend->RefuseWrite(a, c.Errno);
        if (c.Failing == Step::Read && c.Errno == EIO)
            f.Backend->QueueInputReport(a, {}); // a broken report; none at all times out
        // The loop is not turned after this, so no rescan can drop the entry while the reference
        // to it is in use.
        if (!c.StillThere)
            f.Backend->Vanish(a);
        const std::uint8_t report[9] = {};
        std::uint8_t buffer[9] = {};
        const device::IoResult result = c.Failing == Step::Open    ? entry.Open()
                                        : c.Failing == Step::Write ? entry.WriteReport(report)
                                                                   : entry.ReadReport(buffer);
        CHECK(result.Errno == c.Outcome);
        CHECK(f.Backend->Writes().empty());
    }
}

TEST_CASE("a refusal that never reaches the device is not asked whether the device is there")
{
    Fixture f;
    const std::string a = f.Plug(device::kLedMatrix.VendorId, 0x0140);
    f.Settle();
    f.Backend->Vanish(a);
    // A single byte holds the ID and no data, so it is refused with EINVAL. Had presence been
    // asked, the vanished device would have turned that into ENODEV.
    const std::uint8_t shortReport[1] = {};
    CHECK(f.Devices.Device(0).WriteReport(shortReport).Errno == EINVAL);
    CHECK(f.Backend->PresenceQueries() == 0);
    const std::uint8_t report[9] = {};
    CHECK(f.Devices.Device(0).WriteReport(report).Ok()); // the write went, so it is not judged
    CHECK(f.Backend->PresenceQueries() == 0);
}
