// The link to the matrices over the in-memory backend: a send reaches every
// matrix in list order and nothing else, a refused write stops no other, and
// a read asks the first matrix alone.

#include "tests/support/manual_event_loop.h"

#include "device/matrix_link.h"
#include "device/memory_hid_backend.h"
#include "device/led_matrix.h"

#include <doctest/doctest.h>

#include <cerrno>

using device::MemoryHidBackend;

namespace {

// A matrix link over a memory backend. The output length can be chosen per device, so that one
// send can be checked against matrices with reports of different sizes.
struct Link {
    std::string Plug(std::uint16_t vendor, std::uint16_t product, std::uint16_t outputLength = 9)
    {
        return Backend->Plug(vendor, product, MemoryHidBackend::Collection(0x80, 9, outputLength));
    }

    // The loop and the backend must be declared before the link that is built from them. The link
    // takes ownership of the backend; the raw pointer stays for the tests' use.
    ManualEventLoop Loop;
    MemoryHidBackend* Backend = new MemoryHidBackend(Loop);
    device::MatrixLink Matrices{std::unique_ptr<device::HidBackend>(Backend), Loop};
};

} // namespace

TEST_CASE("a send goes to every matrix in list order, past one that refuses it, and to nothing else")
{
    Link l;
    const std::string a = l.Plug(device::kLedMatrix.VendorId, 0x0140), other = l.Plug(0x1234, 0x0001),
                      b = l.Plug(device::kLedMatrix.VendorId, 0x0141, 17),
                      refusing = l.Plug(device::kLedMatrix.VendorId, 0x0142),
                      c = l.Plug(device::kLedMatrix.VendorId, 0x0143);
    l.Loop.RunPending();
    // The refusing matrix is listed between b and c, so a write that arrives at c shows that the
    // pass went on after the error.
    l.Backend->RefuseWrite(refusing, EIO);
    device::LedReport report{};
    report[0] = 0x55; // the collection's own report ID goes out in its place
    report[1] = 0x81;
    l.Matrices.Send(report);

    // Writes() keeps the accepted writes in the order they came, across devices; the refused one
    // leaves no record.
    std::vector<std::string> order;
    for (const auto& sent : l.Backend->Writes())
        order.push_back(sent.Device);
    CHECK(order == std::vector<std::string>{a, b, c});
    // Byte 0 is expected as 0 and not 0x55, because the collection is unnumbered.
    std::vector<std::uint8_t> expected(9, 0);
    expected[1] = 0x81;
    CHECK(l.Backend->WritesTo(a) == std::vector<std::vector<std::uint8_t>>{expected});
    // Growing the vector adds eight zeros: the same LedReport goes out as 9 bytes to a and as 17
    // to b, each at its own output length.
    expected.resize(17);
    CHECK(l.Backend->WritesTo(b) == std::vector<std::vector<std::uint8_t>>{expected});
    CHECK(l.Backend->Opens(other) == 0);
    CHECK(l.Backend->OpenConnections() == 0); // each closed after its write
}

TEST_CASE("a read asks the first matrix only, whatever comes of it")
{
    // Bytes counts the ID byte too, so a full answer is 9: the ID and eight bytes of data.
    const struct {
        const char* Name;
        bool FirstAnswers;
        std::size_t Bytes;
    } cases[] = {
        {"the first matrix answers", true, 9},
        {"the first matrix is silent", false, 0},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Name);
        Link l;
        const std::string other = l.Plug(0x1234, 0x0001), first = l.Plug(device::kLedMatrix.VendorId, 0x0140),
                          second = l.Plug(device::kLedMatrix.VendorId, 0x0141);
        l.Loop.RunPending();
        if (c.FirstAnswers)
            l.Backend->QueueInputReport(first, {0x00, 0xA5, 0x5A, 0, 0, 0, 0, 0, 0x01});
        // The second matrix has a report waiting in both cases. A read that fell through to it
        // would show 0xFF in byte 1.
        l.Backend->QueueInputReport(second, {0x00, 0xFF});
        device::LedReport report;
        // Filled with a value that no case expects, so the zeros checked below must have been
        // written by ReadFirst, even when nothing came.
        report.fill(0xEE);
        CHECK(l.Matrices.ReadFirst(report) == c.Bytes);
        CHECK(report[1] == (c.FirstAnswers ? 0xA5 : 0x00));
        CHECK(report[8] == (c.FirstAnswers ? 0x01 : 0x00));
        CHECK(report[9] == 0x00); // zeros past what came
        // A silent first matrix is asked once, with no retry and no move to the next.
        CHECK(l.Backend->Reads(first) == 1);
        CHECK(l.Backend->Reads(second) == 0);
        CHECK(l.Backend->Opens(other) == 0);
    }
}

TEST_CASE("with no matrix listed a read gets nothing and a send writes nothing")
{
    Link l;
    l.Plug(0x1234, 0x0001);
    l.Loop.RunPending();
    device::LedReport report{};
    CHECK(l.Matrices.ReadFirst(report) == 0);
    l.Matrices.Send(report);
    CHECK(l.Backend->Writes().empty());
    // The foreign device stays in the list; it is passed over when sending and reading, not when
    // scanning.
    CHECK(l.Matrices.Devices().Count() == 1);
}

namespace {

struct Failure {
    int Matrix;
    int Errno;
    friend bool operator==(const Failure&, const Failure&) = default;
};

// Two matrices and a device of another vendor, the second matrix stalled:
// its writes stay in flight until the test releases it.
struct StalledLink : Link {
    StalledLink()
    {
        Plug(0x1234, 0x0001);
        Healthy = Plug(device::kLedMatrix.VendorId, 0x0140);
        Stalled = Plug(device::kLedMatrix.VendorId, 0x0141);
        Loop.RunPending();
        Backend->Stall(Stalled);
        Matrices.SetWriteFailureHandler([this](device::HidDevice& device, int matrix, const device::IoResult& failure) {
            CHECK(device.Info().Key == (matrix == 0 ? Healthy : Stalled));
            Failures.push_back({matrix, failure.Errno});
        });
    }

    std::vector<std::uint8_t> RowReport(std::uint8_t value)
    {
        std::vector<std::uint8_t> bytes(9, 0);
        bytes[1] = value;
        return bytes;
    }
    void Send(std::uint8_t value)
    {
        device::LedReport report{};
        report[1] = value;
        Matrices.Send(report);
    }

    std::string Healthy, Stalled;
    std::vector<Failure> Failures;
};

using Reports = std::vector<std::vector<std::uint8_t>>;

} // namespace

TEST_CASE(
    "a stalled matrix holds up no other, keeps its reports in order, and no matrix is opened again while they wait")
{
    StalledLink l;
    // A click: two sends of one report, then a second click.
    for (std::uint8_t value : {0x01, 0x01, 0x03, 0x03})
        l.Send(value);
    CHECK(l.Backend->WritesTo(l.Healthy) ==
          Reports{l.RowReport(0x01), l.RowReport(0x01), l.RowReport(0x03), l.RowReport(0x03)});
    CHECK(l.Backend->WritesTo(l.Stalled).empty());
    CHECK(l.Backend->WritesInFlight(l.Stalled) == 4);
    // Neither is opened again nor closed while a report is in flight: the
    // stalled one's connection holds what waits, and hidraw would open or
    // close the other only behind it.
    CHECK(l.Backend->Opens(l.Healthy) == 1);
    CHECK(l.Backend->Opens(l.Stalled) == 1);
    CHECK(l.Backend->OpenConnections() == 2);
    CHECK(l.Matrices.Unfinished());

    l.Backend->Release(l.Stalled);
    l.Loop.Advance(std::chrono::milliseconds(100));
    // Collected from the loop: all four, in the order sent, and closed after.
    CHECK(l.Backend->WritesTo(l.Stalled) ==
          Reports{l.RowReport(0x01), l.RowReport(0x01), l.RowReport(0x03), l.RowReport(0x03)});
    CHECK(l.Backend->OpenConnections() == 0);
    CHECK_FALSE(l.Matrices.Unfinished());
    CHECK(l.Failures.empty());
    CHECK(l.Loop.PendingTimers() == 0);
}

TEST_CASE("a matrix holding four unfinished reports is skipped, and its failure is handed on when it comes")
{
    StalledLink l;
    for (std::uint8_t value : {0x01, 0x02, 0x03, 0x04, 0x05, 0x06})
        l.Send(value);
    // The fifth and sixth pass skip it: nothing more is started, nothing
    // reopened, and the healthy matrix gets every one.
    CHECK(l.Backend->WritesInFlight(l.Stalled) == 4);
    CHECK(l.Backend->Opens(l.Stalled) == 1);
    CHECK(l.Backend->WritesTo(l.Healthy).size() == 6);
    CHECK(l.Failures.empty());

    // usbhid gives up: the oldest fails, the three behind it are not sent.
    l.Backend->RefuseWrite(l.Stalled, ETIMEDOUT);
    l.Backend->Release(l.Stalled);
    l.Loop.Advance(std::chrono::milliseconds(100));
    CHECK(l.Failures == std::vector<Failure>{{1, ETIMEDOUT}});
    CHECK(l.Backend->WritesTo(l.Stalled).empty());
    CHECK(l.Backend->OpenConnections() == 0);

    // Taking reports again, it is opened afresh by the next pass and gets it.
    l.Backend->RefuseWrite(l.Stalled, 0);
    l.Send(0x07);
    CHECK(l.Backend->WritesTo(l.Stalled) == Reports{l.RowReport(0x07)});
    CHECK(l.Backend->Opens(l.Stalled) == 2);
    CHECK(l.Failures.size() == 1);
}

TEST_CASE("a refused or failed start is handed on at once, and the others still get theirs")
{
    const struct {
        const char* Name;
        bool RefuseOpen;
        int Errno;
    } cases[] = {
        {"the open is refused", true, EACCES},
        {"the write fails", false, EIO},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Name);
        StalledLink l;
        l.Backend->Release(l.Stalled);
        if (c.RefuseOpen)
            l.Backend->RefuseOpen(l.Healthy, c.Errno);
        else
            l.Backend->RefuseWrite(l.Healthy, c.Errno);
        l.Send(0x10);
        CHECK(l.Failures == std::vector<Failure>{{0, c.Errno}});
        CHECK(l.Backend->WritesTo(l.Stalled) == Reports{l.RowReport(0x10)});
        CHECK(l.Backend->OpenConnections() == 0);
    }
}
