// The play's figures, one run each:
//   1. 1,000 frames at 100 frames/s (10 s) to 8 emulated matrices, played by
//      ledsctl's player in this process over the real hidraw backend: the
//      share of frames that reached every matrix (counted at the nodes),
//      the lateness of each frame's last write after its deadline, and the
//      CPU time of the thread that plays, against the play's length;
//   2. the opens of a 1,000-frame play to 8 matrices with a ninth plugged in
//      halfway, counted at the backend;
//   3. the real ledsctl playing 1,000 frames to 8 matrices against 1,000
//      separate ledsctl set runs, as child processes: CPU and wall time.
// The floors are the same writes from a bare loop, so that what the
// emulator's writes cost shows apart from what the play adds.
// The emulator serves every write on a thread of its own: the nodes are
// drained by another, so neither fills up.

#include "bench/play_bench.h"

#include "tests/support/fake_hidraw.h"

#include "bench/bench_table.h"
#include "ledsctl/frame_source.h"
#include "ledsctl/player.h"
#include "loops/poll_event_loop.h"
#include "ledsctl/stop_request.h"

#include "device/device_list.h"
#include "device/led_matrix.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Counts what the nodes receive until stopped, reading them as they fill.
class Drain {
public:
    explicit Drain(std::vector<int> masters) : masters_(std::move(masters)), bytes_(masters_.size())
    {
        thread_ = std::thread([this] { Run(); });
    }
    ~Drain()
    {
        stop_ = true;
        thread_.join();
    }
    // Bytes node `i` received so far.
    std::size_t Bytes(std::size_t i) const { return bytes_[i]; }
    // Waits (at most `wait`) until no node has received anything for a moment.
    void Settle(std::chrono::milliseconds wait)
    {
        const auto deadline = Clock::now() + wait;
        std::size_t before = Total() + 1;
        while (Clock::now() < deadline && Total() != before) {
            before = Total();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

private:
    std::size_t Total() const
    {
        std::size_t total = 0;
        for (const auto& b : bytes_)
            total += b;
        return total;
    }
    void Run()
    {
        std::vector<pollfd> fds;
        for (int master : masters_)
            fds.push_back({master, POLLIN, 0});
        char chunk[4096];
        while (!stop_) {
            if (::poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
                if (n > 0)
                    bytes_[i] += static_cast<std::size_t>(n);
            }
        }
    }

    std::vector<int> masters_;
    std::vector<std::atomic<std::size_t>> bytes_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The platform's backend, counting the opens that reach it.
class CountingBackend : public device::HidBackend {
public:
    explicit CountingBackend(std::unique_ptr<device::HidBackend> inner) : inner_(std::move(inner)) {}
    std::vector<device::HidCollectionInfo> Scan() override { return inner_->Scan(); }
    device::TopLevelCollection Capabilities(const device::HidCollectionInfo& info) override
    {
        return inner_->Capabilities(info);
    }
    device::OpenResult Open(const device::HidCollectionInfo& info) override
    {
        ++Opens;
        return inner_->Open(info);
    }
    bool Present(const device::HidCollectionInfo& info) override { return inner_->Present(info); }
    void SetChangeHandler(std::function<void()> onChange) override { inner_->SetChangeHandler(std::move(onChange)); }
    int Opens = 0;

private:
    std::unique_ptr<device::HidBackend> inner_;
};

// Frames numbered 0 to count - 1, each held `hold`; `at` runs before frame `when`.
class NumberedFrames : public ledsctl::FrameSource {
public:
    NumberedFrames(int count, std::chrono::milliseconds hold, int when = -1, std::function<void()> at = {})
        : count_(count), hold_(hold), when_(when), at_(std::move(at))
    {
    }
    Next Take(animation::Frame& frame) override
    {
        if (next_ == count_)
            return Next::End;
        if (next_ == when_ && at_)
            at_();
        frame = {{static_cast<std::uint8_t>(next_), static_cast<std::uint8_t>(next_ >> 8), 1, 2, 3, 4, 5, 6}, hold_};
        ++next_;
        return Next::Frame;
    }
    void Await(const std::function<bool()>&, std::chrono::milliseconds) override {}
    bool Live() const override { return false; }
    std::string Refusal() const override { return {}; }
    bool MoreWaiting() const override { return next_ < count_; }

private:
    int count_, next_ = 0;
    std::chrono::milliseconds hold_;
    int when_;
    std::function<void()> at_;
};

std::vector<FakeHidraw::Device> PlugMatrices(FakeHidraw& fake, int count)
{
    std::vector<FakeHidraw::Device> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(fake.Plug(device::kLedMatrix.VendorId, std::uint16_t(0x0140 + i), descriptors::kMatrix));
    return nodes;
}

// The matrices of the list as it stands, in list order: a play's targets.
std::vector<device::HidDevice*> Matrices(device::DeviceList& devices)
{
    std::vector<device::HidDevice*> matrices;
    for (int i = 0; i < devices.Count(); ++i)
        if (device::IsLedMatrix(devices.Device(i)))
            matrices.push_back(&devices.Device(i));
    return matrices;
}

std::vector<int> Masters(const std::vector<FakeHidraw::Device>& nodes)
{
    std::vector<int> masters;
    for (const auto& node : nodes)
        masters.push_back(node.Master);
    return masters;
}

double ThreadCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string Text(const char* format, double value)
{
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void TimedPlayFigures()
{
    constexpr int kMatrices = 8, kFrames = 1000;
    FakeHidraw fake;
    const auto nodes = PlugMatrices(fake, kMatrices);
    loops::PollEventLoop loop;
    device::DeviceList devices(device::CreatePlatformHidBackend(loop), loop);
    devices.Rescan();
    const ledsctl::Player::Targets targets = [&] { return Matrices(devices); };
    Drain drain(Masters(nodes));
    const ledsctl::StopRequest stop(loop);
    animation::PlayFigures figures;
    double cpu = 0, wall = 0;
    {
        ledsctl::Player player(loop, devices, targets, stop, ledsctl::PlayOptions{}, stderr);
        NumberedFrames frames(kFrames, std::chrono::milliseconds(10));
        const double cpuBefore = ThreadCpuSeconds();
        const auto start = Clock::now();
        player.Play(frames);
        wall = std::chrono::duration<double>(Clock::now() - start).count();
        cpu = ThreadCpuSeconds() - cpuBefore;
        figures = player.Figures();
    }
    drain.Settle(std::chrono::seconds(5));
    std::size_t reachedAll = kFrames;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        reachedAll = std::min(reachedAll, drain.Bytes(i) / 9);

    // The floor: the same writes to the same nodes from a bare loop that
    // sleeps to each deadline with nanosecond precision.
    std::vector<int> fds;
    for (const auto& node : nodes)
        fds.push_back(::open(node.DevNode.c_str(), O_RDWR | O_CLOEXEC));
    std::array<int, 101> floorSteps{};
    std::chrono::microseconds floorLatest{0};
    const std::uint8_t report[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const double floorCpuBefore = ThreadCpuSeconds();
    const auto floorStart = Clock::now();
    for (int frame = 0; frame < kFrames; ++frame) {
        const auto due = floorStart + frame * std::chrono::milliseconds(10);
        std::this_thread::sleep_until(due);
        for (int fd : fds)
            if (::write(fd, report, sizeof report) < 0)
                std::perror("write");
        const auto late = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - due);
        ++floorSteps[std::min<std::size_t>(static_cast<std::size_t>(late.count() / 100), floorSteps.size() - 1)];
        floorLatest = std::max(floorLatest, late);
    }
    const double floorCpu = ThreadCpuSeconds() - floorCpuBefore;
    for (int fd : fds)
        ::close(fd);
    drain.Settle(std::chrono::seconds(5));

    const double share = 100.0 * static_cast<double>(reachedAll) / kFrames;
    PrintRow("play, 100 frames/s for 10 s to 8 matrices: frames at every one", Text("%.1f %%", share),
             std::to_string(kFrames) + " sent", share / 100, 0,
             " goal 100 %, " + std::to_string(figures.Skipped) + " skipped");
    const auto ms = [](std::chrono::microseconds us) { return us.count() / 1000.0; };
    const double p99 = ms(figures.LatenessWithin(0.99)), worst = ms(figures.LatestLateness);
    const double floorP99 = ms(animation::PlayFigures::Within(floorSteps, floorLatest, 0.99)),
                 floorWorst = ms(floorLatest);
    PrintRow("  last write's lateness, p99 (goal 2 ms), against a bare loop", Text("%.2f ms", p99),
             Text("%.2f ms", floorP99), p99 / 2, 1, Text(" %+.2f ms", p99 - floorP99));
    PrintRow("  the same, the latest (goal 5 ms)", Text("%.2f ms", worst), Text("%.2f ms", floorWorst), worst / 5, 1,
             Text(" %+.2f ms", worst - floorWorst));
    PrintRow("  the clock's wake-up before the first write, p99 and latest",
             Text("%.2f ms", ms(animation::PlayFigures::Within(figures.WakeLateness, figures.LatestWake, 0.99))),
             Text("%.2f ms", ms(figures.LatestWake)), 0, 0);
    const double load = 100 * cpu / wall, floorLoad = 100 * floorCpu / wall;
    PrintRow("  CPU of the playing thread, % of one core (goal 5 %), against it", Text("%.2f %%", load),
             Text("%.2f %%", floorLoad), load / 5, 1, Text(" %+.2f %%", load - floorLoad));
}

void OpensFigure()
{
    constexpr int kMatrices = 8, kFrames = 1000;
    FakeHidraw fake;
    std::vector<FakeHidraw::Device> nodes = PlugMatrices(fake, kMatrices);
    loops::PollEventLoop loop;
    auto counting = std::make_unique<CountingBackend>(device::CreatePlatformHidBackend(loop));
    CountingBackend& backend = *counting;
    device::DeviceList devices(std::move(counting), loop);
    devices.Rescan();
    const ledsctl::Player::Targets targets = [&] { return Matrices(devices); };
    std::vector<int> masters = Masters(nodes);
    // The ninth is plugged in halfway, from the play's own thread between frames.
    FakeHidraw::Device late;
    std::unique_ptr<Drain> lateDrain;
    Drain drain(masters);
    const ledsctl::StopRequest stop(loop);
    int opens = 0;
    {
        ledsctl::Player player(loop, devices, targets, stop, ledsctl::PlayOptions{}, stderr);
        NumberedFrames frames(kFrames, std::chrono::milliseconds(10), kFrames / 2, [&] {
            late = fake.Plug(device::kLedMatrix.VendorId, 0x0148, descriptors::kMatrix);
            lateDrain = std::make_unique<Drain>(std::vector<int>{late.Master});
        });
        player.Play(frames);
        opens = backend.Opens;
    }
    drain.Settle(std::chrono::seconds(2));
    const std::size_t lateFrames = lateDrain ? lateDrain->Bytes(0) / 9 : 0;
    PrintRow("opens, 1,000 frames to 8 matrices and a 9th plugged in halfway", std::to_string(opens), "9", opens / 9.0,
             1, " the 9th got " + std::to_string(lateFrames) + " frames");
}

// Runs ledsctl with `arguments`, its output silenced; its exit status.
int RunLedsctl(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv{const_cast<char*>(LEDSCTL)};
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, LEDSCTL, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double ChildrenCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void AgainstSetRuns()
{
    constexpr int kMatrices = 8, kFrames = 1000;
    FakeHidraw fake;
    const auto nodes = PlugMatrices(fake, kMatrices);
    Drain drain(Masters(nodes));
    char name[] = "/tmp/leds-bench-play-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0)
        return;
    ::close(fd);
    {
        // 10 ms a frame: the emulated writes to 8 nodes take some, and no frame may be skipped.
        std::ofstream file(name);
        for (int i = 0; i < kFrames; ++i)
            file << (i % 2 ? "0102040810204080 @10\n" : "8040201008040201 @10\n");
    }
    double cpu = ChildrenCpuSeconds();
    auto start = Clock::now();
    const int played = RunLedsctl({"play", name});
    const double playWall = std::chrono::duration<double>(Clock::now() - start).count();
    const double playCpu = ChildrenCpuSeconds() - cpu;
    ::unlink(name);
    drain.Settle(std::chrono::seconds(2));
    std::size_t delivered = kFrames;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        delivered = std::min(delivered, drain.Bytes(i) / 9);
    int failures = 0;
    cpu = ChildrenCpuSeconds();
    start = Clock::now();
    for (int i = 0; i < kFrames; ++i)
        failures += RunLedsctl({"set", i % 2 ? "0102040810204080" : "8040201008040201"}) != 0;
    const double setWall = std::chrono::duration<double>(Clock::now() - start).count();
    const double setCpu = ChildrenCpuSeconds() - cpu;
    drain.Settle(std::chrono::seconds(2));
    const bool failed = played != 0 || failures > 0 || delivered < kFrames;
    PrintRow("1,000 frames to 8 matrices, CPU: one play against 1,000 set runs", Text("%.2f s", playCpu),
             Text("%.2f s", setCpu), setCpu > 0 ? playCpu / setCpu : 0, 0,
             Text(" set runs cost %.0fx", playCpu > 0 ? setCpu / playCpu : 0) + (failed ? " (FAILED runs)" : ""));
    PrintRow("  wall time (the play keeps 10 ms a frame, set runs go flat out)", Text("%.2f s", playWall),
             Text("%.2f s", setWall), setWall > 0 ? playWall / setWall : 0, 0);
}

} // namespace

void PlayFigures()
{
    TimedPlayFigures();
    OpensFigure();
    AgainstSetRuns();
}
