// The player over the in-memory backend, on the poll loop: a matrix that
// stops taking reports holds up no frame of the others and is not tried
// twice in one frame.

#include "ledsctl/player.h"

#include "ledsctl/commands.h"
#include "device/led_matrix.h"
#include "device/memory_hid_backend.h"
#include "loops/poll_event_loop.h"

#include <doctest/doctest.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

std::string Contents(std::FILE* file)
{
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

} // namespace

TEST_CASE("a stalled matrix holds up no frame of the other, and its time-out leaves it out untried")
{
    loops::PollEventLoop loop;
    auto* backend = new device::MemoryHidBackend(loop);
    const auto matrix = device::MemoryHidBackend::Collection(device::kLedMatrix.Usage, 9, 9);
    const std::string healthy = backend->Plug(device::kLedMatrix.VendorId, 0x0140, matrix);
    const std::string stalled = backend->Plug(device::kLedMatrix.VendorId, 0x0141, matrix);
    device::DeviceList devices(std::unique_ptr<device::HidBackend>(backend), loop);
    devices.Rescan();
    backend->Stall(stalled);
    // The system gives up on the stalled matrix's report while the play
    // runs, halfway through its ten frames of 20 ms.
    int waitingAtTimeOut = -1;
    const auto givesUp = loop.CallAfter(std::chrono::milliseconds(110), [&] {
        waitingAtTimeOut = backend->WritesInFlight(stalled);
        backend->RefuseWrite(stalled, ETIMEDOUT);
        backend->Release(stalled);
    });

    constexpr int kFrames = 10;
    std::vector<animation::Frame> frames;
    for (int i = 0; i < kFrames; ++i)
        frames.push_back({animation::MatrixRows{std::uint8_t(i + 1)}, std::chrono::milliseconds(20)});
    const ledsctl::Player::Targets targets = [&] {
        std::vector<device::HidDevice*> all;
        for (int i = 0; i < devices.Count(); ++i)
            all.push_back(&devices.Device(i));
        return all;
    };
    std::FILE* err = std::tmpfile();
    REQUIRE(err);
    int status = 0;
    int skipped = 0;
    {
        ledsctl::StopRequest stop(loop);
        ledsctl::Player player(loop, devices, targets, stop, {}, err);
        ledsctl::FrameList list(frames, 1);
        status = player.Play(list);
        skipped = player.Figures().Skipped;
    }

    // The healthy matrix got every frame the schedule showed, in order, the
    // last among them (a frame is skipped only when a loaded machine is late).
    const auto got = backend->WritesTo(healthy);
    CHECK(int(got.size()) == kFrames - skipped);
    for (std::size_t i = 1; i < got.size(); ++i)
        CHECK(got[i][1] > got[i - 1][1]);
    REQUIRE_FALSE(got.empty());
    CHECK(got.back()[1] == kFrames);
    // The stalled one held four frames (the later ones skipped it rather
    // than queue further), took nothing, was opened once and never again
    // after its time-out, which the play tells and counts.
    CHECK(waitingAtTimeOut == int(device::HidConnection::kMaxWritesInFlight));
    CHECK(backend->WritesTo(stalled).empty());
    CHECK(backend->Opens(stalled) == 1);
    CHECK(backend->OpenConnections() == 0);
    CHECK(status == ledsctl::kTransferFailed);
    CHECK(Contents(err).find(stalled + ": write failed: timed out; the play goes on without it") != std::string::npos);
    std::fclose(err);
}
