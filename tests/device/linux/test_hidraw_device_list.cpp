// The Linux backend through the real interfaces (libudev enumeration and
// monitor, sysfs and /dev/hidrawN, all emulated by umockdev), seen through
// the device list and the link to the matrices on the plain poll loop: no
// toolkit, so a build without Qt tests it too.

#include "tests/support/fake_hidraw.h"

#include "tests/support/child_process.h"
#include "tests/support/hidraw_cases.h"
#include "tests/support/process_stats.h"
#include "device/linux/hidraw_scan.h"
#include "device/led_matrix.h"

#include <doctest/doctest.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <string_view>
#include <thread>
#include <unistd.h>

using namespace hidraw_cases;

namespace {

// A file that cannot be opened gives an empty string, so a caller comparing with known text still
// fails.
std::string FileContents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Empty lines are dropped, so the comparison rests on the lines that say something and not on the
// spacing between them.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

#if defined(__SANITIZE_ADDRESS__)
// Decides at compile time whether the test of an overclaimed read, at the end, is skipped.
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

} // namespace

TEST_CASE("HID_ID is parsed strictly")
{
    // The vendor wider than 16 bits is chosen with care: 000107C0 cut to 16 bits would be 07C0,
    // the matrices' own vendor, so a parser that truncated would accept a foreign device.
    const struct {
        const char* Name;
        const char* HidId;
        int Vendor, Product; // -1: refused
    } cases[] = {
        {"usb", "0003:000007C0:00000140", device::kLedMatrix.VendorId, 0x0140},
        {"lower case", "0005:0000046d:0000b012", 0x046D, 0xB012},
        {"vendor wider than 16 bits", "0003:000107C0:00000140", -1, -1},
        {"missing product", "0003:000007C0", -1, -1},
        {"not hex", "0003:000007G0:00000140", -1, -1},
        {"trailing text", "0003:000007C0:00000140x", -1, -1},
        {"empty field", "0003::00000140", -1, -1},
        {"empty", "", -1, -1},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.Name));
        const auto ids = device::linux_hidraw::ParseHidId(c.HidId);
        // A vendor of -1 in the table stands for a refusal, so the parser must return a value
        // exactly when the vendor is not negative. An unexpected result ends the test here, before
        // the IDs are compared.
        REQUIRE(ids.has_value() == (c.Vendor >= 0));
        if (ids) {
            CHECK(int(ids->VendorId) == c.Vendor);
            CHECK(int(ids->ProductId) == c.Product);
        }
    }
}

TEST_CASE("only hidraw nodes are opened")
{
    // "/dev/hidraw0/../sda" starts like an accepted node but resolves to another device, so
    // comparing the prefix is not enough: after "hidraw" there must be digits and nothing else.
    const struct {
        const char* Name;
        const char* DevNode;
        bool Accepted;
    } cases[] = {
        {"hidraw0", "/dev/hidraw0", true},   {"hidraw12", "/dev/hidraw12", true},
        {"no number", "/dev/hidraw", false}, {"climbs out", "/dev/hidraw0/../sda", false},
        {"other node", "/dev/sda", false},   {"relative", "dev/hidraw0", false},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.Name));
        CHECK(device::linux_hidraw::IsHidrawDevNode(c.DevNode) == c.Accepted);
    }
}

TEST_CASE("the list holds the devices in order with their capabilities")
{
    FakeHidraw fake;
    fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    // The keyboard stands between two matrices to show that the list holds every HID device, in
    // the order plugged. Choosing the matrices happens later, when a report is sent.
    fake.Plug(0x046A, 0x0011, descriptors::kKeyboard);
    fake.Plug(device::kLedMatrix.VendorId, 0x015F, descriptors::kMatrix);
    HidrawLink link;
    device::DeviceList& list = link.Devices();
    CHECK(list.Count() == 0); // nothing before the event loop runs
    REQUIRE(link.Start());
    REQUIRE(list.Count() == 3);

    // The lengths count the report ID byte even for a device without IDs: a matrix has 8 row bytes
    // and so 9.
    const struct {
        int Vendor, Product, UsagePage, Usage, Input, Output;
        const char* Node;
    } expected[] = {{device::kLedMatrix.VendorId, 0x0140, 0xFF00, 0x80, 9, 9, "/dev/hidraw0"},
                    {0x046A, 0x0011, 0x0001, 0x06, 9, 2, "/dev/hidraw1"},
                    {device::kLedMatrix.VendorId, 0x015F, 0xFF00, 0x80, 9, 9, "/dev/hidraw2"}};
    for (int i = 0; i < 3; ++i) {
        CAPTURE(i);
        device::HidDevice& entry = list.Device(i);
        CHECK(int(entry.VendorId()) == expected[i].Vendor);
        CHECK(int(entry.ProductId()) == expected[i].Product);
        CHECK(entry.Info().Node == expected[i].Node);
        CHECK(int(entry.Caps().UsagePage) == expected[i].UsagePage);
        CHECK(int(entry.Caps().Usage) == expected[i].Usage);
        CHECK(int(entry.Caps().InputReportByteLength) == expected[i].Input);
        CHECK(int(entry.Caps().OutputReportByteLength) == expected[i].Output);
    }
}

TEST_CASE("hid-caps lists the system's collections")
{
    FakeHidraw fake;
    fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    fake.Plug(0x046A, 0x0011, descriptors::kKeyboard);
    fake.Plug(device::kLedMatrix.VendorId, 0x0141, descriptors::kTwoCollections);
    fake.Plug(device::kLedMatrix.VendorId, 0x0142, descriptors::kUnbalanced);
    auto unreadable = fake.Plug(device::kLedMatrix.VendorId, 0x0143, descriptors::kMatrix);
    // The descriptor is removed before the tool starts, so the device is still enumerated but its
    // capabilities cannot be read. The tool must list it with zeros, give the reason and still
    // exit with status 0.
    REQUIRE(::unlink(fake.RootPath(unreadable.HidSysPath + "/report_descriptor").c_str()) == 0);
    const ChildResult tool = RunChild(LEDS_HID_CAPS, {}); // inherits the testbed through the environment
    CHECK(tool.Status == 0);
    // The node with two collections gives two lines under the same path, in the order of its
    // descriptor: usage 0x81 comes before 0x80.
    CHECK(Lines(tool.Out) == std::vector<std::string>{
                                 "/dev/hidraw0 (07c0:0140): usage_page=0xff00 usage=0x0080 input=9 output=9 feature=0",
                                 "/dev/hidraw1 (046a:0011): usage_page=0x0001 usage=0x0006 input=9 output=2 feature=0",
                                 "/dev/hidraw2 (07c0:0141): usage_page=0xff00 usage=0x0081 input=0 output=9 feature=0",
                                 "/dev/hidraw2 (07c0:0141): usage_page=0xff00 usage=0x0080 input=9 output=9 feature=0",
                                 // Nothing declared, and why, on a line of its own.
                                 "/dev/hidraw3 (07c0:0142): usage_page=0x0000 usage=0x0000 input=0 output=0 feature=0",
                                 "    no capabilities: report descriptor malformed at byte 7: unbalanced collection: "
                                 "missing End Collection",
                                 "/dev/hidraw4 (07c0:0143): usage_page=0x0000 usage=0x0000 input=0 output=0 feature=0",
                                 "    no capabilities: report descriptor unreadable: No such file or directory"});
}

TEST_CASE("one entry per top-level collection")
{
    FakeHidraw fake;
    fake.Plug(device::kLedMatrix.VendorId, 0x0141, descriptors::kTwoCollections);
    fake.Plug(device::kLedMatrix.VendorId, 0x0142, descriptors::kUnbalanced);
    HidrawLink link;
    REQUIRE(link.Start());
    device::DeviceList& list = link.Devices();
    REQUIRE(list.Count() == 3);
    // Entries follow the descriptor, so the collection that is not a matrix comes first. Code that
    // looked just at the first entry of a node would miss the matrix.
    CHECK(int(list.Device(0).Caps().Usage) == 0x81);
    CHECK(int(list.Device(1).Caps().Usage) == 0x80);
    CHECK(list.Device(0).Info().Node == list.Device(1).Info().Node);
    // An unusable descriptor: listed once, with nothing declared, so it never matches.
    CHECK(list.Device(2).Caps() == device::Capabilities{});
}

TEST_CASE("only the matching collection of a node is written")
{
    FakeHidraw fake;
    auto node = fake.Plug(device::kLedMatrix.VendorId, 0x0141, descriptors::kTwoCollections);
    HidrawLink link;
    REQUIRE(link.Start());
    // One click sends the report twice, so a matrix receives 2 x 9 = 18 bytes. That is where the
    // 18 in this and the later tests comes from.
    link.SendAsAClick(RowLedReport(0, 0x01));
    // Two writes from the collection with usage 0x80; the other would double them.
    CHECK(fake.Written(node, 18) == Repeated(RowReport(0, 0x01), 2));
    // The 18 bytes were taken by the check above, so a further write from the other collection
    // would be left over here.
    CHECK(fake.Written(node, 0).empty());
}

TEST_CASE("a node gone before the pass is skipped")
{
    FakeHidraw fake;
    // The node that will vanish is plugged first, so the pass meets the failure before it reaches
    // the healthy matrix.
    auto gone = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    auto stays = fake.Plug(device::kLedMatrix.VendorId, 0x0141, descriptors::kMatrix);
    HidrawLink link;
    REQUIRE(link.Start());
    // The node disappears; the list does not know yet.
    REQUIRE(::unlink(fake.RootPath(gone.DevNode).c_str()) == 0);
    // Row 7 is the last byte of the nine, so the check also shows that the report arrives at its
    // full length.
    link.SendAsAClick(RowLedReport(7, 0x80));
    CHECK(fake.Written(stays, 18) == Repeated(RowReport(7, 0x80), 2));
    CHECK(fake.Written(gone, 0).empty());
}

TEST_CASE("a node now of another device gets nothing")
{
    FakeHidraw fake;
    auto reused = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    auto genuine = fake.Plug(device::kLedMatrix.VendorId, 0x0141, descriptors::kMatrix);
    // The number was reused: a mouse answers at the node now.
    fake.AnswerAs(reused, {3, 0x046D, 0xC077, "usb-0000:00:14.0-2/input0"});
    HidrawLink link;
    REQUIRE(link.Start());
    link.SendAsAClick(RowLedReport(0, 0x02));
    CHECK(fake.Written(genuine, 18) == Repeated(RowReport(0, 0x02), 2));
    CHECK(fake.Written(reused, 0).empty());
}

// Each case lists a genuine matrix first and then swaps or disguises what is behind its node, so
// the list is right and the node is wrong. A second, healthy matrix shows that the refusal stays
// with the one device.
TEST_CASE("only a node that proves itself is opened")
{
    enum class Impostor { None, RegularFile, DevNull, NoHidrawIoctls, OtherProduct, OtherBus, OtherInterface };
    const struct {
        const char* Name;
        Impostor Kind;
    } cases[] = {
        {"the listed device", Impostor::None},
        {"a regular file at the node", Impostor::RegularFile},
        {"/dev/null at the node", Impostor::DevNull},
        {"a character device without hidraw ioctls", Impostor::NoHidrawIoctls},
        {"another vendor and product", Impostor::OtherProduct},
        {"the same IDs on Bluetooth", Impostor::OtherBus},
        {"another interface of the same product", Impostor::OtherInterface},
    };
    for (const auto& c : cases) {
        INFO(std::string(c.Name));
        const Impostor impostor = c.Kind;
        FakeHidraw fake;
        // The last argument is false for two of the cases. For the device without hidraw ioctls it
        // is the whole disguise, as the switch below does nothing more for it.
        auto target = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix, 3,
                                impostor != Impostor::DevNull && impostor != Impostor::NoHidrawIoctls);
        auto healthy = fake.Plug(device::kLedMatrix.VendorId, 0x0141, descriptors::kMatrix);
        HidrawLink link;
        REQUIRE(link.Start());
        device::DeviceList& list = link.Devices();
        // Both devices must be listed before the node is tampered with; otherwise a refusal could
        // come from the listing and not from the open.
        REQUIRE(list.Count() == 2);

        const std::string node = fake.RootPath(target.DevNode);
        const std::string fileContents = "left as it was\n";
        // The answer starts as the target's own identity, so a disguise differs from the genuine
        // device just in the fields its case changes. The two cases without an identity leave it
        // empty and do not use it.
        FakeHidraw::Answer answer = impostor == Impostor::DevNull || impostor == Impostor::NoHidrawIoctls
                                        ? FakeHidraw::Answer{}
                                        : fake.Identity(target);
        switch (impostor) {
        case Impostor::RegularFile: {
            // The node has to go first: opening the path for writing would otherwise reach the
            // emulated device and not create a regular file.
            REQUIRE(::unlink(node.c_str()) == 0);
            std::ofstream file(node, std::ios::binary);
            REQUIRE(file);
            file << fileContents;
            break;
        }
        case Impostor::DevNull:
            REQUIRE(::unlink(node.c_str()) == 0);
            // The link leads to a real character device that accepts any write, so a successful
            // write alone would prove nothing about what was opened.
            REQUIRE(::symlink("/dev/null", node.c_str()) == 0);
            break;
        case Impostor::OtherProduct:
            answer.Vendor = 0x046D, answer.Product = 0xC077;
            break;
        case Impostor::OtherBus:
            answer.Bus = 5;
            break;
        case Impostor::OtherInterface:
            // Bus, vendor and product still match here, so the physical path is the one thing that
            // gives the other interface away.
            answer.Phys = "emulated-0/input1";
            break;
        default:
            break;
        }
        // Only these three keep the emulated node and change what it says. The other cases have
        // replaced the node, or have nothing to change.
        if (impostor == Impostor::OtherProduct || impostor == Impostor::OtherBus ||
            impostor == Impostor::OtherInterface)
            fake.AnswerAs(target, answer);

        const Bytes report = RowReport(2, 0x24);
        // Write and read are both tried, since each must refuse the impostor by itself and neither
        // may rely on the other having failed.
        const device::IoResult written = list.Device(0).WriteReport(report);
        Bytes readBack(9);
        const device::IoResult read = list.Device(0).ReadReport(readBack);
        list.Device(0).Close();
        // The healthy matrix is written after the refusal and must get the whole report, 9 bytes,
        // as this is one direct write and not a click.
        CHECK(list.Device(1).WriteReport(report).Ok());
        list.Device(1).Close();
        CHECK(fake.Written(healthy, 9) == report);

        if (impostor == Impostor::None) {
            CHECK(written.Ok());
            CHECK(fake.Written(target, 9) == report);
            continue;
        }
        // Refused at the open: the impostor is neither written nor read.
        CAPTURE(written.What);
        // The failing step must be the open: an error from the write or the read itself would mean
        // that the impostor had already been used. The outer parentheses make the condition one
        // expression, as doctest cannot take a bare && apart.
        CHECK((!written.Ok() && std::string_view(written.What).starts_with("open")));
        CHECK((!read.Ok() && std::string_view(read.What).starts_with("open")));
        // The file must still hold its text, neither truncated nor overwritten. /dev/null keeps
        // nothing that could be looked at, so there the refused open is the whole proof.
        if (impostor == Impostor::RegularFile)
            CHECK(FileContents(node) == fileContents);
        else if (impostor != Impostor::DevNull)
            CHECK(fake.Written(target, 0).empty());
    }
}

TEST_CASE("forged uevents are left out")
{
    FakeHidraw fake;
    auto matrix = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    HidrawLink link;
    // The list is running before the forged devices are added, so they come in through the monitor
    // as hot-plugged devices and not in the first enumeration.
    REQUIRE(link.Start());
    device::DeviceList& list = link.Devices();
    CHECK(list.Count() == 1);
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
    REQUIRE(umockdev_testbed_add_from_string(fake.Testbed(), forged, &error));
    // The node of the first is built from its kernel name; the second has none.
    REQUIRE(link.WaitForCount(2));
    // The path is built from the kernel name hidraw7, so the claimed /tmp/not-a-device has no
    // effect on what would be opened.
    CHECK(list.Device(1).Info().Node == "/dev/hidraw7");
    // The forged entry carries IDs like a matrix's and stays in the list during this pass; the
    // genuine matrix must still get its two reports.
    link.SendAsAClick(RowLedReport(0, 0x01));
    CHECK(fake.Written(matrix, 18) == Repeated(RowReport(0, 0x01), 2));
}

TEST_CASE("a failed write does not stop the others")
{
    FakeHidraw fake;
    auto failing = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    auto next = fake.Plug(device::kLedMatrix.VendorId, 0x0141, descriptors::kMatrix);
    // The failing device is the first in the list, so giving up at the first error would leave the
    // second without its report.
    fake.FailWrites(failing, EIO);
    HidrawLink link;
    REQUIRE(link.Start());
    link.SendAsAClick(RowLedReport(3, 0x04));
    CHECK(fake.Written(next, 18) == Repeated(RowReport(3, 0x04), 2));
    CHECK(fake.Written(failing, 0).empty());
}

TEST_CASE("a kernel without HIDIOCSOUTPUT gets the reports by write(2)")
{
    FakeHidraw fake;
    auto old = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    auto current = fake.Plug(device::kLedMatrix.VendorId, 0x0141, descriptors::kMatrix);
    fake.KnowOutputIoctl(old, false);
    HidrawLink link;
    REQUIRE(link.Start());
    link.SendAsAClick(RowLedReport(2, 0x40));
    link.SendAsAClick(RowLedReport(2, 0x60));
    Bytes expected = Repeated(RowReport(2, 0x40), 2);
    const Bytes second = Repeated(RowReport(2, 0x60), 2);
    expected.insert(expected.end(), second.begin(), second.end());
    CHECK(fake.Written(old, 36) == expected);
    CHECK(fake.Written(current, 36) == expected);
    CHECK_FALSE(link.Matrices.Unfinished());
}

TEST_CASE("writes the device would refuse are not made")
{
    FakeHidraw fake;
    auto numbered = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kNumberedMatrix);
    // The device with the one-byte output lies between the two usable matrices, so the pass has to
    // step over it and go on.
    auto oneByte = fake.Plug(device::kLedMatrix.VendorId, 0x0141, descriptors::kOneByteOutput);
    auto plain = fake.Plug(device::kLedMatrix.VendorId, 0x0142, descriptors::kMatrix);
    HidrawLink link;
    REQUIRE(link.Start());
    link.SendAsAClick(RowLedReport(5, 0x01));
    CHECK(fake.Written(plain, 18).size() == std::size_t{18});
    // The numbered matrix gets its report ID in byte 0, not a report it would refuse.
    Bytes withId = RowReport(5, 0x01);
    // Only byte 0 differs from the plain report: the rows keep their places, because the report
    // has room for an ID whether or not the device uses one.
    withId[0] = 0x01;
    CHECK(fake.Written(numbered, 18) == Repeated(withId, 2));
    // An output too short for the pattern gets no write at all, not a shortened one.
    CHECK(fake.Written(oneByte, 0).empty());
}

TEST_CASE("hot plug appends and removes in place")
{
    FakeHidraw fake;
    auto a = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    auto b = fake.Plug(device::kLedMatrix.VendorId, 0x0141, descriptors::kMatrix);
    auto c = fake.Plug(device::kLedMatrix.VendorId, 0x0142, descriptors::kMatrix);
    HidrawLink link;
    REQUIRE(link.Start());
    device::DeviceList& list = link.Devices();
    REQUIRE(list.Count() == 3);

    // Only the udev monitor's watch on the poll loop tells the list.
    auto late = fake.Plug(device::kLedMatrix.VendorId, 0x0143, descriptors::kMatrix);
    REQUIRE(link.WaitForCount(4));
    CHECK(int(list.Device(3).ProductId()) == 0x0143);
    CHECK(fake.Written(late, 0).empty()); // arrival alone sends nothing

    // Taking out the middle device shows the order being kept: 0x0142 moves from index 2 to 1 and
    // 0x0143 from 3 to 2. An index held across an unplug can therefore mean another device
    // afterwards.
    fake.Unplug(b);
    REQUIRE(link.WaitForCount(3));
    CHECK(int(list.Device(0).ProductId()) == 0x0140);
    CHECK(int(list.Device(1).ProductId()) == 0x0142);
    CHECK(int(list.Device(2).ProductId()) == 0x0143);

    // After the move, the three that remain must each get the report twice, so no entry may have
    // been dropped or doubled on the way.
    link.SendAsAClick(RowLedReport(3, 0x08));
    for (auto* device : {&a, &c, &late})
        CHECK(fake.Written(*device, 18) == Repeated(RowReport(3, 0x08), 2));
}

// A node left open after its device is gone would add one descriptor per cycle. The write in each
// cycle matters, since it is what opens the node; plugging and unplugging alone would not exercise
// the closing.
TEST_CASE("plug cycles leave no descriptor open")
{
    FakeHidraw fake;
    fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    HidrawLink link;
    REQUIRE(link.Start());
    device::DeviceList& list = link.Devices();
    const auto writeEach = [](device::HidDevice& entry, int) {
        const std::uint8_t report[9] = {};
        entry.WriteReport(report);
        return true;
    };
    list.ForEach(writeEach);
    // Counted from the end of the first cycle, beside umockdev's own ends of
    // its ioctl connections (under the testbed's ioctl/ folder), which its
    // thread closes some time after we closed the node.
    const std::string emulationSockets = fake.RootPath("/ioctl/");
    std::map<int, std::string> fdsAfterFirstCycle;
    for (int cycle = 0; cycle < 100; ++cycle) {
        // The baseline is taken after one whole cycle, so whatever is opened once and kept counts
        // on both sides. The 99 cycles that follow would turn a leak of one descriptor per cycle
        // into 99 more.
        if (cycle == 1)
            fdsAfterFirstCycle = OpenFdsBesideSocketsUnder(emulationSockets);
        auto device = fake.Plug(device::kLedMatrix.VendorId, 0x0141, descriptors::kMatrix);
        // The wait lets the list learn of the device first; without it the pass below could miss
        // the new node and nothing would be opened.
        REQUIRE(link.WaitForCount(2));
        list.ForEach(writeEach);
        fake.Written(device, 9);
        fake.Unplug(device);
        // Waiting for the removal keeps the cycles apart, so the next wait for two entries cannot
        // be met by the old device.
        REQUIRE(link.WaitForCount(1));
    }
    const std::map<int, std::string> fdsAtEnd = OpenFdsBesideSocketsUnder(emulationSockets);
    INFO(FdDifference(fdsAfterFirstCycle, fdsAtEnd));
    // The counts are compared and not the maps, as a descriptor may get another number without
    // anything having leaked. The difference is printed just when this fails.
    CHECK(fdsAtEnd.size() == fdsAfterFirstCycle.size());
}

TEST_CASE("a read loads the report from the node")
{
    FakeHidraw fake;
    auto matrix = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    HidrawLink link;
    REQUIRE(link.Start());
    // hidraw hands over a report without ID byte for a device without IDs.
    // An emulated node keeps what is fed before the program opens it, which
    // real hidraw does not: this shows the read path and its layout, not
    // which report a real device delivers first.
    fake.Feed(matrix, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
    device::LedReport read{};
    CHECK(link.Matrices.ReadFirst(read) == 9);
    for (int r = 0; r < 8; ++r) {
        CAPTURE(r);
        CHECK(read[device::led_report::RowByte(r)] == 1 << r);
    }
    CHECK(read[0] == 0);
    CHECK(fake.Written(matrix, 0).empty()); // a read sends nothing
}

TEST_CASE("a read of a numbered collection skips foreign reports")
{
    FakeHidraw fake;
    auto matrix = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kNumberedMatrix);
    HidrawLink link;
    REQUIRE(link.Start());
    // Report ID 2 is not the collection's: skipped, and the wait goes on.
    fake.Feed(matrix, {0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    // This report already brings its ID, so its nine bytes are the nine that ReadFirst returns,
    // and nothing is put in front of them.
    fake.Feed(matrix, {0x01, 0x81, 0, 0, 0, 0, 0, 0, 0x18});
    device::LedReport read{};
    CHECK(link.Matrices.ReadFirst(read) == 9);
    CHECK(read[device::led_report::RowByte(0)] == 0x81);
    CHECK(read[device::led_report::RowByte(1)] == 0x00);
    CHECK(read[device::led_report::RowByte(7)] == 0x18);
    CHECK(read[0] == 0x01); // the ID read comes with the report
}

TEST_CASE("a read of a silent device gets nothing")
{
    FakeHidraw fake;
    auto matrix = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    HidrawLink link;
    REQUIRE(link.Start());
    const device::LedReport sent = RowLedReport(4, 0x10);
    link.SendAsAClick(sent);
    // Takes the click's two reports off the device's side, so that none of the form's own output
    // is left there when the read starts.
    fake.Written(matrix, 18);
    // Nothing is fed: the read gives up at its bound, with nothing read
    // (what the window then keeps is the pattern's rule).
    device::LedReport read = sent;
    CHECK(link.Matrices.ReadFirst(read) == 0);
    CHECK(read == device::LedReport{});
}

TEST_CASE("a read keeps its bound under an endless flood")
{
    FakeHidraw fake;
    auto matrix = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kNumberedMatrix);
    HidrawLink link;
    REQUIRE(link.Start());
    // Reports of ID 2, which is not the collection's, for as long as the
    // read runs: only a read that keeps its bound on every path returns,
    // and the test's own time-out fails one that does not.
    std::atomic<bool> stop = false;
    std::thread flood([&] {
        // Parentheses and not braces: nine bytes of 0x02, the first of which is the report ID, and
        // not a list of two bytes.
        const Bytes foreign(9, 0x02);
        while (!stop) {
            // EAGAIN means that the channel is full. The thread then waits at most 10 ms for room
            // before it looks at the flag again, so it can end even when nobody is reading any
            // more.
            if (::write(matrix.Master, foreign.data(), foreign.size()) < 0 && errno == EAGAIN) {
                pollfd room{matrix.Master, POLLOUT, 0};
                ::poll(&room, 1, 10);
            }
        }
    });
    device::LedReport read{};
    const std::size_t bytes = link.Matrices.ReadFirst(read);
    // The flag has to be set before the join, which would otherwise wait for ever. The checks come
    // after both, so the thread has ended by the time a result is judged.
    stop = true;
    flood.join();
    CHECK(bytes == 0);
    CHECK(read == device::LedReport{});
}

TEST_CASE("a read that claims too much is a failed read" *
          // AddressSanitizer's read() wrapper marks every claimed byte as
          // written and reports that itself, before the program can look
          // at the count.
          doctest::skip(kUnderAddressSanitizer))
{
    FakeHidraw fake;
    auto matrix = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    HidrawLink link;
    REQUIRE(link.Start());
    // A good report is fed, so the claimed count is the one thing wrong with this read.
    fake.Feed(matrix, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
    fake.OverclaimReads(matrix, 40); // read() answers 8 + 40 bytes to a request for 8
    device::LedReport read{};
    // 48 bytes are claimed where 8 were asked for. Cutting the count down to fit would pass the
    // read off as good; it must instead end like one that got nothing, with 0 returned and the
    // buffer cleared.
    CHECK(link.Matrices.ReadFirst(read) == 0);
    CHECK(read == device::LedReport{});
}

TEST_CASE("a failed write is gone when the node or its sysfs device is no longer there")
{
    // A USB matrix unplugged mid-write fails it with EPROTO, a stalled one
    // with ETIMEDOUT; only what is left of the device tells the two apart.
    // (The node hanging up a moment after the EPROTO, as real hidraw does
    // while the node is still there, cannot be had from a pseudo-terminal:
    // the kernel tier's unbind case covers it.)
    enum class Left { Everything, NoNode, NoSysfsDevice };
    const struct {
        const char* Name;
        int WriteErrno;
        Left Remains;
        int Outcome;
    } cases[] = {
        {"USB error, still there", EPROTO, Left::Everything, EPROTO},
        {"USB error, node gone", EPROTO, Left::NoNode, ENODEV},
        {"USB error, sysfs device gone", EPROTO, Left::NoSysfsDevice, ENODEV},
        {"time-out, still there", ETIMEDOUT, Left::Everything, ETIMEDOUT},
        {"time-out, node gone", ETIMEDOUT, Left::NoNode, ENODEV},
        {"I/O error, sysfs device gone", EIO, Left::NoSysfsDevice, ENODEV},
    };
    for (const auto& c : cases) {
        const std::string name = c.Name;
        CAPTURE(name);
        FakeHidraw fake;
        auto matrix = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
        HidrawLink link;
        REQUIRE(link.Start());
        REQUIRE(link.Devices().Count() == 1);
        device::HidDevice& entry = link.Devices().Device(0);
        REQUIRE(entry.Open().Ok());
        fake.FailWrites(matrix, c.WriteErrno);
        // What the kernel removes as the device goes; the open node still answers.
        if (c.Remains == Left::NoNode)
            REQUIRE(::unlink(fake.RootPath(matrix.DevNode).c_str()) == 0);
        if (c.Remains == Left::NoSysfsDevice)
            umockdev_testbed_remove_device(fake.Testbed(), matrix.HidrawSysPath.c_str());
        const device::IoResult written = device::WriteLedReport(entry, RowLedReport(0, 0x01));
        CHECK(written.Errno == c.Outcome);
        entry.Close();
        CHECK(fake.Written(matrix, 0).empty());
    }
}
