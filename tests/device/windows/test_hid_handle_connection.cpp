// The connection's overlapped writes under Wine. A stalled device is the
// client end of a named pipe with no buffer, whose server end the test reads
// only when it says so: each write stays pending until then, as a report
// does on a matrix that stops taking them. A healthy one has a buffer that
// takes every report at once. Then the same calls against an emulated
// matrix (wine-hid-host), through the class driver.

#include "tests/support/wine/host_link.h"
#include "tests/support/led_reports.h"

#include "loops/message_event_loop.h"

#include "device/device_list.h"
#include "device/led_matrix.h"
#include "device/windows/hid_handle_connection.h"
#include "device/windows/windows_headers.h"

#include <doctest/doctest.h>

#include <cerrno>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using device::windows_hid::HidHandleConnection;
using device::windows_hid::UniqueHandle;

namespace {

const auto kLongAgo = std::chrono::steady_clock::time_point{};

std::chrono::steady_clock::time_point SecondsFromNow(int seconds)
{
    return std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
}

// A report of nine bytes, each `fill`.
Bytes Report(std::uint8_t fill) { return Bytes(9, fill); }

Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A connection over the client end of a named pipe, and the server end that
// stands for the device.
class PipeDevice {
public:
    // `buffer`: how many bytes the pipe takes before a write waits for the
    // test to read; 0 stalls every write.
    explicit PipeDevice(DWORD buffer)
    {
        static int made = 0;
        const std::wstring name =
            L"\\\\.\\pipe\\leds-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++made);
        server_.reset(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, buffer, 0, nullptr));
        REQUIRE(server_.valid());
        UniqueHandle client(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                                          nullptr));
        REQUIRE(client.valid());
        Connection = HidHandleConnection::OverHandle(std::move(client));
    }

    // What the device has been sent: reads until `count` bytes came, or a
    // read found nothing for half a second, or the pipe broke.
    Bytes Received(std::size_t count)
    {
        Bytes received;
        while (received.size() < count) {
            std::uint8_t chunk[64];
            OVERLAPPED overlapped{};
            UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
            overlapped.hEvent = event.get();
            const DWORD wanted = static_cast<DWORD>(std::min(sizeof(chunk), count - received.size()));
            DWORD moved = 0;
            if (!::ReadFile(server_.get(), chunk, wanted, nullptr, &overlapped)) {
                LastReadError = ::GetLastError();
                if (LastReadError != ERROR_IO_PENDING)
                    break;
            }
            if (::WaitForSingleObject(event.get(), 500) != WAIT_OBJECT_0)
                ::CancelIoEx(server_.get(), &overlapped);
            const BOOL read = ::GetOverlappedResult(server_.get(), &overlapped, &moved, TRUE);
            LastReadError = read ? 0 : ::GetLastError();
            if (!read)
                break;
            received.insert(received.end(), chunk, chunk + moved);
        }
        return received;
    }

    // The device goes away: every write pending or to come fails.
    void Break() { server_.reset(); }

    std::unique_ptr<HidHandleConnection> Connection;
    DWORD LastReadError = 0;

private:
    UniqueHandle server_;
};

// The handles this process holds now, as the system lists them. Wine 8
// answers GetProcessHandleCount with 0, but lists the handles.
std::size_t OpenHandles()
{
    struct HandleEntry {
        USHORT ProcessId;
        USHORT CreatorBackTraceIndex;
        UCHAR ObjectType;
        UCHAR Flags;
        USHORT Handle;
        PVOID Object;
        ACCESS_MASK GrantedAccess;
    };
    struct HandleList {
        ULONG Count;
        HandleEntry Entries[1];
    };
    constexpr ULONG kSystemHandleInformation = 16;
    using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    REQUIRE(reinterpret_cast<void*>(query) != nullptr);
    std::vector<std::uint64_t> buffer(1 << 17);
    ULONG length = 0;
    REQUIRE(query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size() * 8), &length) == 0);
    const auto* list = reinterpret_cast<const HandleList*>(buffer.data());
    std::size_t mine = 0;
    for (ULONG i = 0; i < list->Count; ++i)
        mine += list->Entries[i].ProcessId == static_cast<USHORT>(::GetCurrentProcessId());
    return mine;
}

} // namespace

// A device that takes no reports holds up neither the caller nor another
// device; its reports go out in order once it takes them, and no more than
// four wait.
TEST_CASE("stalled")
{
    PipeDevice stalled(0);
    PipeDevice healthy(4096);

    // Handed over at once, though the device takes nothing.
    REQUIRE(stalled.Connection->StartWrite(Report(0xA1)).Ok());
    REQUIRE(healthy.Connection->StartWrite(Report(0xA1)).Ok());
    // The healthy one's write finishes while the stalled one's is in flight.
    const std::optional<device::IoResult> healthyDone = healthy.Connection->FinishWrite(SecondsFromNow(5));
    REQUIRE(healthyDone.has_value());
    CHECK(healthyDone->Ok());
    CHECK(healthyDone->Bytes == 9);
    CHECK(healthy.Connection->UnfinishedWrites() == 0);
    CHECK(healthy.Received(9) == Report(0xA1));
    CHECK_FALSE(stalled.Connection->FinishWrite(kLongAgo).has_value());
    CHECK(stalled.Connection->UnfinishedWrites() == 1);

    // Four in flight; a fifth is refused and never sent.
    for (std::uint8_t fill : {0xA2, 0xA3, 0xA4})
        CHECK(stalled.Connection->StartWrite(Report(fill)).Ok());
    CHECK(stalled.Connection->UnfinishedWrites() == 4);
    const device::IoResult fifth = stalled.Connection->StartWrite(Report(0xA5));
    CHECK(fifth.Errno == EBUSY);
    CHECK(stalled.Connection->UnfinishedWrites() == 4);
    CHECK_FALSE(stalled.Connection->FinishWrite(kLongAgo).has_value());

    // The device takes them: all four, in the order handed over, and each
    // finishes with its own count.
    CHECK(stalled.Received(45) == Joined({Report(0xA1), Report(0xA2), Report(0xA3), Report(0xA4)}));
    for (int i = 0; i < 4; ++i) {
        CAPTURE(i);
        const std::optional<device::IoResult> done = stalled.Connection->FinishWrite(SecondsFromNow(5));
        REQUIRE(done.has_value());
        CHECK(done->Ok());
        CHECK(done->Bytes == 9);
    }
    CHECK(stalled.Connection->UnfinishedWrites() == 0);
    CHECK_FALSE(stalled.Connection->FinishWrite(SecondsFromNow(5)).has_value());

    // The whole write waits for its own bound, then is cancelled: it never
    // reaches the device.
    const device::IoResult timedOut = stalled.Connection->Write(Report(0xA6));
    CHECK(timedOut.Errno == ETIMEDOUT);
    CHECK(stalled.Received(9).empty());
    // The handle still serves writes after the cancellation.
    REQUIRE(stalled.Connection->StartWrite(Report(0xA7)).Ok());
    CHECK(stalled.Received(9) == Report(0xA7));
    const std::optional<device::IoResult> last = stalled.Connection->FinishWrite(SecondsFromNow(5));
    REQUIRE(last.has_value());
    CHECK(last->Ok());
}

// Once a write fails, those handed over after it finish with ECANCELED, and
// one handed over once they are all finished is sent again.
TEST_CASE("failure")
{
    PipeDevice device(0);
    for (std::uint8_t fill : {0xB1, 0xB2, 0xB3})
        REQUIRE(device.Connection->StartWrite(Report(fill)).Ok());
    device.Break();
    // Handed over behind the failed ones: cancelled before it is sent.
    REQUIRE(device.Connection->StartWrite(Report(0xB4)).Ok());

    const std::optional<device::IoResult> first = device.Connection->FinishWrite(SecondsFromNow(5));
    REQUIRE(first.has_value());
    CHECK(first->Errno == EIO);
    for (int i = 0; i < 3; ++i) {
        CAPTURE(i);
        const std::optional<device::IoResult> later = device.Connection->FinishWrite(SecondsFromNow(5));
        REQUIRE(later.has_value());
        CHECK(later->Errno == ECANCELED);
    }
    CHECK(device.Connection->UnfinishedWrites() == 0);

    // Tried again: the pipe's own refusal, not a cancellation.
    REQUIRE(device.Connection->StartWrite(Report(0xB5)).Ok());
    const std::optional<device::IoResult> again = device.Connection->FinishWrite(SecondsFromNow(5));
    REQUIRE(again.has_value());
    CHECK(again->Errno == EIO);
}

// Closing a connection whose writes never end cancels them, waits for the
// cancellations only, and leaves no handle behind. (One that waited for the
// writes would never return: the pipe is never read until it is closed.)
TEST_CASE("closing")
{
    const std::size_t before = OpenHandles();
    {
        PipeDevice stalled(0);
        for (std::uint8_t fill : {0xC1, 0xC2, 0xC3})
            REQUIRE(stalled.Connection->StartWrite(Report(fill)).Ok());
        CHECK(OpenHandles() > before);
        stalled.Connection.reset();
        // Nothing of the cancelled writes arrives, and the client end is closed.
        CHECK(stalled.Received(27).empty());
        CHECK(stalled.LastReadError == ERROR_BROKEN_PIPE);
    }
    CHECK(OpenHandles() == before);
}

// Against an emulated matrix: the started writes reach the node byte for
// byte as a whole write does, in order; a report the class driver refuses
// fails and the one behind it is never sent.
TEST_CASE("matrix")
{
    constexpr std::chrono::seconds kListWait{20};
    loops::MessageEventLoop loop;
    std::unique_ptr<device::HidBackend> owned = device::CreatePlatformHidBackend(loop);
    device::HidBackend& backend = *owned;
    device::DeviceList devices(std::move(owned), loop);
    HostLink host;
    const std::string node = host.Plug(device::kLedMatrix.VendorId, 0x0140, "led_matrix");
    device::HidDevice* matrix = nullptr;
    REQUIRE_MESSAGE(loop.RunUntil(
                        [&] {
                            for (int i = 0; i < devices.Count() && !matrix; ++i)
                                if (device::IsLedMatrix(devices.Device(i)))
                                    matrix = &devices.Device(i);
                            return matrix != nullptr;
                        },
                        kListWait),
                    "Wine never listed " << node);
    device::OpenResult opened = backend.Open(matrix->Info());
    REQUIRE(opened.Status.Ok());
    device::HidConnection& connection = *opened.Connection;

    const Bytes whole = ReportBytes({0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
    const device::IoResult written = connection.Write(whole);
    CHECK(written.Ok());
    CHECK(written.Bytes == 9);
    CHECK(host.Written(node, 9) == whole);

    const Bytes reports[] = {ReportBytes({0x81}), ReportBytes({0x42, 0x24}), whole};
    for (const Bytes& report : reports)
        REQUIRE(connection.StartWrite(report).Ok());
    for (const Bytes& report : reports) {
        const std::optional<device::IoResult> done = connection.FinishWrite(SecondsFromNow(5));
        REQUIRE(done.has_value());
        CHECK(done->Ok());
        CHECK(done->Bytes == report.size());
    }
    CHECK(host.Written(node, 27) == Joined({reports[0], reports[1], reports[2]}));

    // Shorter than the device's output report: refused, and the next is not sent.
    REQUIRE(connection.StartWrite(Bytes(1, 0)).Ok());
    REQUIRE(connection.StartWrite(ReportBytes({0x18})).Ok());
    const std::optional<device::IoResult> refused = connection.FinishWrite(SecondsFromNow(5));
    REQUIRE(refused.has_value());
    CHECK_FALSE(refused->Ok());
    CHECK(refused->Errno != ECANCELED);
    const std::optional<device::IoResult> behind = connection.FinishWrite(SecondsFromNow(5));
    REQUIRE(behind.has_value());
    CHECK(behind->Errno == ECANCELED);
    CHECK(host.Written(node, 0).empty());

    // A device that fails its writes: the first says why, the second is cancelled.
    host.FailWrites(node, EIO);
    REQUIRE(connection.StartWrite(ReportBytes({0x3C})).Ok());
    REQUIRE(connection.StartWrite(ReportBytes({0x7E})).Ok());
    const std::optional<device::IoResult> failed = connection.FinishWrite(SecondsFromNow(5));
    REQUIRE(failed.has_value());
    CHECK(failed->Errno == EIO);
    const std::optional<device::IoResult> cancelled = connection.FinishWrite(SecondsFromNow(5));
    REQUIRE(cancelled.has_value());
    CHECK(cancelled->Errno == ECANCELED);

    // Taking reports again, the device gets the next one.
    host.FailWrites(node, 0);
    REQUIRE(connection.StartWrite(ReportBytes({0xFF})).Ok());
    const std::optional<device::IoResult> back = connection.FinishWrite(SecondsFromNow(5));
    REQUIRE(back.has_value());
    CHECK(back->Ok());
    CHECK(host.Written(node, 9) == ReportBytes({0xFF}));
}
