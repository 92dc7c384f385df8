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
