// The program's figures, each measured side by side with its reference in
// one run, several rounds, medians:
//   1. a send pass over 1, 8 and 32 emulated matrices (MatrixLink::Send:
//      each report started on its connection's writer thread, then
//      collected) against two floors in the same process on the same nodes:
//      open + HIDIOCSOUTPUT + close, and the same with the identity check
//      every open must make (fstat, HIDIOCGRAWINFO, HIDIOCGRAWPHYS);
//   2. a read of a matrix that answers at once, against open + identity
//      check + poll + read + close;
//   3. a rescan of 8, 64 and 256 emulated hidraw nodes against hidapi's
//      hid_enumerate;
//   4. start-up to the first exposed frame and peak resident memory, against
//      a bare window (R1), one with a label (R2) and a plain Qt version of
//      the same window (R3), offscreen and under Xvfb, with no device and
//      with 8 emulated matrices;
//   5. what one LED click costs in system calls (a test; its result is shown);
//   7. under Wine (the Windows build's programs, when there is one): leds.exe
//      to its first frame and its peak memory, with no device and with 2
//      matrices, against a plain window with the same controls
//      (bench/windows/plain_window.cpp), both stripped as they ship (and
//      leds.exe as built beside them), each frame seen from outside by an
//      X client that follows the window's damage (first_frame_watch.h);
//      and ledsctl.exe set with one matrix against a floor program of
//      SetupAPI and HID calls (bench/windows/ledsctl_floor_windows.cpp);
//      and a 10,000-frame play file opened by leds.exe against ledsctl.exe
//      play reading it;
//   6. ledsctl set and list, the whole process, with 1, 8 and 32 matrices
//      and 4 nodes that are not, against a floor program linked alike that
//      makes only the calls each must make (bench/ledsctl_floor.cpp);
//   8. ledsctl's play (bench/play_bench.cpp).
// An emulated node serves every ioctl through umockdev's own thread, so a
// floor with ioctls is mostly the emulator: the difference beside each
// ratio is what the program adds in microseconds.
// Runs under umockdev (umockdev-wrapper).

#include "tests/support/fake_hidraw.h"
#include "tests/support/xvfb_server.h"

#include "bench/bench_table.h"
#include "bench/first_frame_watch.h"
#include "bench/play_bench.h"
#include "device/device_match.h"
#include "device/device_list.h"
#include "device/led_matrix.h"
#include "device/matrix_link.h"
#include "animation/play_format.h"
#include "qt/qt_event_loop.h"

#include <hidapi.h>

#include <QApplication>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/hidraw.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The identity check the backend makes after every open, as bare calls.
void IdentityCheck(int fd)
{
    struct stat status {};
    ::fstat(fd, &status);
    hidraw_devinfo info{};
    ::ioctl(fd, HIDIOCGRAWINFO, &info);
    char phys[256];
    ::ioctl(fd, HIDIOCGRAWPHYS(sizeof phys), phys);
}

std::string MsText(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", ms);
    return text;
}

std::string MibText(double kib)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", kib / 1024);
    return text;
}

std::string Difference(double oursUs, double floorUs)
{
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f us", oursUs - floorUs);
    return text;
}

void SendPassFigures(int matrices)
{
    FakeHidraw fake;
    std::vector<FakeHidraw::Device> nodes;
    for (int i = 0; i < matrices; ++i)
        nodes.push_back(fake.Plug(device::kLedMatrix.VendorId, std::uint16_t(0x0140 + i % 32), descriptors::kMatrix));
    // The pass the form makes, over the link to the matrices alone: no window.
    qt::QtEventLoop loop;
    device::MatrixLink link(device::CreatePlatformHidBackend(loop), loop);
    QCoreApplication::processEvents(); // the first scan
    device::LedReport outReport{};

    const auto pass = [&] { link.Send(outReport); };
    const std::uint8_t report[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const auto floor = [&](bool identify) {
        for (const auto& node : nodes) {
            const int fd = ::open(node.DevNode.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                continue;
            if (identify)
                IdentityCheck(fd);
            // As the program sends.
            if (::ioctl(fd, HIDIOCSOUTPUT(sizeof report), report) < 0)
                std::perror("HIDIOCSOUTPUT");
            ::close(fd);
        }
    };
    const auto drain = [&] {
        for (const auto& node : nodes)
            fake.Written(node, 1);
    };
    const std::string what = "send pass, " + std::to_string(matrices) + (matrices == 1 ? " matrix" : " matrices");
    const SideBySide identified = Compare(
        pass, [&] { floor(true); }, drain, 21, 50);
    PrintRow(what, Micros(identified.Ours), Micros(identified.Reference), identified.Ratio(), 1.05,
             Difference(identified.Ours, identified.Reference));
    const SideBySide bare = Compare(
        pass, [&] { floor(false); }, drain, 21, 50);
    PrintRow("  against open + HIDIOCSOUTPUT + close only", Micros(bare.Ours), Micros(bare.Reference), bare.Ratio(), 0,
             Difference(bare.Ours, bare.Reference));
}

void ReadFigure()
{
    FakeHidraw fake;
    const auto node = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    qt::QtEventLoop loop;
    device::DeviceList list(device::CreatePlatformHidBackend(loop), loop);
    QCoreApplication::processEvents();
    const Bytes sent = {0xA5, 0x5A, 1, 2, 3, 4, 5, 6};
    device::LedReport inReport{};
    int failures = 0;

    // Both sides feed the report first: the device answers at once.
    const auto ours = [&] {
        fake.Feed(node, sent);
        list.ForEach([&](device::HidDevice& entry, int) {
            if (device::IsLedMatrix(entry) && !device::ReadLedReport(entry, inReport).Ok())
                ++failures;
            return false;
        });
    };
    const auto floor = [&] {
        fake.Feed(node, sent);
        const int fd = ::open(node.DevNode.c_str(), O_RDWR | O_CLOEXEC);
        IdentityCheck(fd);
        pollfd ready{fd, POLLIN, 0};
        std::uint8_t report[9];
        if (::poll(&ready, 1, 1000) != 1 || ::read(fd, report, 8) != 8)
            ++failures;
        ::close(fd);
    };
    const SideBySide figure = Compare(
        ours, floor, [] {}, 21, 50);
    PrintRow("read, a matrix that answers at once", Micros(figure.Ours), Micros(figure.Reference), figure.Ratio(), 1.10,
             Difference(figure.Ours, figure.Reference));
    if (failures > 0)
        std::printf("  (%d reads failed: the figure is not valid)\n", failures);
}

// The time of one rescan of `nodes` nodes, one in eight a matrix, against hidapi.
SideBySide RescanFigure(int nodes, int runs)
{
    FakeHidraw fake;
    for (int i = 0; i < nodes; ++i) {
        if (i % 8 == 0)
            fake.Plug(device::kLedMatrix.VendorId, std::uint16_t(0x0140 + (i / 8) % 32), descriptors::kMatrix);
        else
            fake.Plug(0x046A, std::uint16_t(i), descriptors::kKeyboard);
    }
    qt::QtEventLoop loop;
    device::DeviceList list(device::CreatePlatformHidBackend(loop), loop);
    QCoreApplication::processEvents();
    hid_init();
    hid_device_info* probe = hid_enumerate(0, 0);
    int hidapiCount = 0;
    for (hid_device_info* d = probe; d; d = d->next)
        ++hidapiCount;
    hid_free_enumeration(probe);
    if (list.Count() != nodes || hidapiCount != nodes)
        std::printf("(listed %d entries, hidapi %d: both should be %d)\n", list.Count(), hidapiCount, nodes);

    const SideBySide figure =
        Compare([&] { list.Rescan(); }, [] { hid_free_enumeration(hid_enumerate(0, 0)); }, [] {}, 15, runs);
    hid_exit();
    PrintRow("rescan, " + std::to_string(nodes) + " nodes (" + std::to_string(nodes / 8) + " matrices)",
             Micros(figure.Ours), Micros(figure.Reference), figure.Ratio(), 0.90);
    return figure;
}

void RescanFigures()
{
    const SideBySide eight = RescanFigure(8, 40);
    RescanFigure(64, 10);
    const SideBySide scale = RescanFigure(256, 3);
    // hidapi's own growth on the same nodes is the emulator's share.
    const auto perNode = [](double at256, double at8) {
        char ours[32], reference[32];
        std::snprintf(ours, sizeof ours, "%.2f us", at256 / 256);
        std::snprintf(reference, sizeof reference, "%.2f us", at8 / 8);
        return std::pair<std::string, std::string>{ours, reference};
    };
    const auto [ours256, ours8] = perNode(scale.Ours, eight.Ours);
    PrintRow("  time per node at 256 against at 8", ours256, ours8,
             eight.Ours > 0 ? (scale.Ours / 256) / (eight.Ours / 8) : 0, 1.2);
    const auto [hidapi256, hidapi8] = perNode(scale.Reference, eight.Reference);
    PrintRow("  the same for hidapi (the emulator's own growth)", hidapi256, hidapi8,
             eight.Reference > 0 ? (scale.Reference / 256) / (eight.Reference / 8) : 0, 0);
}

// Runs `path` with `arguments` and exactly `env`, stderr silenced; returns
// its exit status (-1 if it could not run) and what it printed.
int Spawn(const char* path, std::vector<std::string> env, std::string* printed, std::vector<std::string> arguments = {})
{
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = {const_cast<char*>(path)};
    for (auto& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, path, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        if (printed)
            printed->append(buffer, std::size_t(n));
    close(out[0]);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ProbeRun {
    double Milliseconds = 0;
    long PeakKiB = 0;
};

// A probe runs in a testbed of the bench's (`testbed`: its folder), on the
// given platform, told when it was launched.
ProbeRun RunProbe(const char* path, const std::string& testbed, const std::string& display,
                  std::vector<std::string> arguments = {})
{
    std::vector<std::string> env = {"HOME=/tmp", "LD_PRELOAD=libumockdev-preload.so.0", "UMOCKDEV_DIR=" + testbed};
    if (display.empty()) {
        env.push_back("QT_QPA_PLATFORM=offscreen");
    } else {
        env.push_back("QT_QPA_PLATFORM=xcb");
        env.push_back("DISPLAY=" + display);
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    env.push_back("LEDS_LAUNCH_NS=" + std::to_string(now.tv_sec * 1000000000LL + now.tv_nsec));
    std::string printed;
    Spawn(path, env, &printed, std::move(arguments));
    long long ns = 0;
    long kib = 0;
    if (std::sscanf(printed.c_str(), "%lld %ld", &ns, &kib) != 2)
        return {};
    return {ns / 1e6, kib};
}

void StartUpFigures(const std::string& platform, const std::string& display, int matrices)
{
    FakeHidraw fake;
    for (int i = 0; i < matrices; ++i)
        fake.Plug(device::kLedMatrix.VendorId, std::uint16_t(0x0140 + i), descriptors::kMatrix);
    const std::string testbed = fake.RootPath("");

    const char* probes[] = {LEDS_PROBE, LEDS_BARE_PROBE, LEDS_LABEL_PROBE, LEDS_PLAIN_QT_PROBE};
    std::vector<double> ms[4], kib[4];
    for (int round = 0; round < 31; ++round)
        for (int k = 0; k < 4; ++k) {
            const int probe = (round + k) % 4; // each takes every place in turn
            const ProbeRun run = RunProbe(probes[probe], testbed, display);
            ms[probe].push_back(run.Milliseconds);
            kib[probe].push_back(double(run.PeakKiB));
        }
    const std::string where = platform + ", " + (matrices ? std::to_string(matrices) + " matrices" : "no device");
    const double ours = Median(ms[0]);
    const char* names[] = {"", "R1 (bare window)", "R2 (one label)", "R3 (plain Qt window)"};
    const double goals[] = {0, 0, 1.15, 1.05};
    for (int r : {3, 2, 1}) {
        const double reference = Median(ms[r]);
        PrintRow((r == 3 ? "start-up, " + where + ", against " : "  against ") + names[r], MsText(ours),
                 MsText(reference), reference > 0 ? ours / reference : 0, goals[r]);
    }
    const double memory = Median(kib[0]), memoryR3 = Median(kib[3]);
    PrintRow("  peak memory (VmHWM) against R3", MibText(memory), MibText(memoryR3),
             memoryR3 > 0 ? memory / memoryR3 : 0, 1.03);
}

// Opening a 10,000-frame play file in the window until its first frame is
// drawn (offscreen), against ledsctl reading the same file and writing it
// out again (`convert FILE - --to play`, to /dev/null): wall time and peak
// memory of each, as child processes taking turns.
void OpenFigure()
{
    char folder[] = "/tmp/leds-bench-open.XXXXXX";
    if (!mkdtemp(folder))
        return;
    const std::string file = std::string(folder) + "/frames.ledplay";
    std::vector<animation::Frame> frames;
    for (int i = 0; i < 10'000; ++i)
        frames.push_back({{std::uint8_t(i), std::uint8_t(i >> 8), 0x18, 0x3C, 0x7E, 0xFF, 0x7E, 0x3C},
                          i % 3 ? std::nullopt : std::optional(std::chrono::milliseconds(40 + i % 200))});
    std::ofstream(file, std::ios::binary) << animation::WriteFrames(frames);
    FakeHidraw fake;
    const std::string testbed = fake.RootPath("");
    std::vector<double> window, command, windowKiB, commandKiB;
    for (int round = 0; round < 15; ++round) {
        const ProbeRun run = RunProbe(LEDS_PROBE, testbed, "", {file});
        window.push_back(run.Milliseconds);
        windowKiB.push_back(double(run.PeakKiB));
        const auto start = std::chrono::steady_clock::now();
        Spawn(LEDSCTL, {"HOME=/tmp"}, nullptr, {"convert", file, "-", "--to", "play"});
        command.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // Its peak from a small parent of its own, the bench being a large one.
        std::string peak;
        Spawn(ANIMATION_BENCH, {"HOME=/tmp"}, &peak, {"--peak", LEDSCTL, "convert", file, "-", "--to", "play"});
        commandKiB.push_back(std::atof(peak.c_str()));
    }
    std::remove(file.c_str());
    rmdir(folder);
    PrintRow("open a 10,000-frame file to its first frame, against ledsctl convert", MsText(Median(window)),
             MsText(Median(command)), Median(command) > 0 ? Median(window) / Median(command) : 0, 0);
    PrintRow("  peak memory, against ledsctl's", MibText(Median(windowKiB)), MibText(Median(commandKiB)),
             Median(commandKiB) > 0 ? Median(windowKiB) / Median(commandKiB) : 0, 0);
}

void ClickCostFigure()
{
    // Counting needs a library preloaded in front of umockdev's: that is
    // the test's own set-up, so run it and show what it checked.
    const int status = Spawn(LEDS_CLICK_TEST,
                             {std::string("LD_PRELOAD=") + LEDS_SYSCALL_COUNTER + ":libumockdev-preload.so.0",
                              "QT_QPA_PLATFORM=offscreen", "HOME=/tmp"},
                             nullptr);
    std::printf("%-64s %s\n", "one click, N = 1 and N = 8 matrices",
                status == 0 ? "2N opens, 2N fstats, 2N RAWINFO, 2N RAWPHYS, 2N writes, 2N closes, "
                              "no read, no sysfs open (test passed)"
                            : "test_click_syscalls FAILED: see ctest -R test_click_syscalls");
}

// ledsctl's whole run against the floor's, on `matrices` matrices and four
// nodes that are not: a keyboard, another vendor's node with a matrix's
// descriptor, a product past the range, and a keyboard of the same vendor.
void CommandFigures(int matrices)
{
    FakeHidraw fake;
    std::vector<FakeHidraw::Device> nodes;
    for (int i = 0; i < matrices; ++i)
        nodes.push_back(fake.Plug(device::kLedMatrix.VendorId, std::uint16_t(0x0140 + i % 32), descriptors::kMatrix));
    nodes.push_back(fake.Plug(0x046A, 0x0011, descriptors::kKeyboard));
    nodes.push_back(fake.Plug(0x07C1, 0x0140, descriptors::kMatrix));
    nodes.push_back(fake.Plug(device::kLedMatrix.VendorId, 0x0160, descriptors::kMatrix));
    nodes.push_back(fake.Plug(device::kLedMatrix.VendorId, 0x0100, descriptors::kKeyboard));
    const std::vector<std::string> env = {"HOME=/tmp", "LD_PRELOAD=libumockdev-preload.so.0",
                                          "UMOCKDEV_DIR=" + fake.RootPath("")};
    int failures = 0;
    const auto run = [&](const char* program, std::vector<std::string> arguments) {
        return [&, program, arguments] {
            std::string printed;
            if (Spawn(program, env, &printed, arguments) != 0)
                ++failures;
        };
    };
    // A pseudo-terminal holds a few kilobytes: take what was sent after each batch.
    const auto drain = [&] {
        for (const auto& node : nodes)
            fake.Written(node, 0, std::chrono::milliseconds(0));
    };
    const std::string what = std::to_string(matrices) + (matrices == 1 ? " matrix" : " matrices") + " + 4 others";
    const SideBySide set =
        Compare(run(LEDSCTL, {"set", "0102040810204080"}), run(LEDSCTL_FLOOR, {"set"}), drain, 15, 4);
    PrintRow("ledsctl set, " + what + ", against floor", Micros(set.Ours), Micros(set.Reference), set.Ratio(), 1.05,
             Difference(set.Ours, set.Reference));
    const SideBySide list = Compare(
        run(LEDSCTL, {"list"}), run(LEDSCTL_FLOOR, {"list"}), [] {}, 15, 4);
    PrintRow("ledsctl list, " + what + ", against floor", Micros(list.Ours), Micros(list.Reference), list.Ratio(), 1.05,
             Difference(list.Ours, list.Reference));
    if (failures > 0)
        std::printf("  (%d runs failed: the figures are not valid)\n", failures);
}

// Starts `path` with `arguments` and exactly `env`, its output silenced,
// and does not wait for it.
pid_t StartChild(const std::string& path, std::vector<std::string> env, std::vector<std::string> arguments)
{
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = path;
    std::vector<char*> argv = {program.data()};
    for (auto& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    if (posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

int WaitChild(pid_t child)
{
    int status = 0;
    if (child <= 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

long PeakResidentKiBOf(pid_t pid)
{
    std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!status)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kib = std::atol(line + 6);
    std::fclose(status);
    return kib;
}

const std::string kWindowsBuild = LEDS_WINDOWS_BUILD_DIR;
const std::string kWine = "/usr/lib/wine/wine64";
const std::string kWineserver = "/usr/lib/wine/wineserver";

// One wineserver, kept running for a whole set of figures on one testbed,
// so that each run pays for its own process and not for Wine's start-up.
class WineSession {
public:
    WineSession(const std::string& testbed, const std::string& display)
        : env_{"HOME=/tmp",
               "WINEPREFIX=" + kWindowsBuild + "/wineprefix",
               "WINEDEBUG=-all",
               "WINEDLLOVERRIDES=mscoree,mshtml=",
               "DISPLAY=" + display,
               "LD_PRELOAD=libumockdev-preload.so.0",
               "UMOCKDEV_DIR=" + testbed}
    {
        WaitChild(StartChild(kWineserver, env_, {"-k"}));
        WaitChild(StartChild(kWineserver, env_, {"-p"}));
        // Wine's own services start with the first program: not timed.
        WaitChild(Start(kWindowsBuild + "/ledsctl/ledsctl.exe", {"list", "--all"}));
    }
    ~WineSession() { WaitChild(StartChild(kWineserver, env_, {"-k"})); }

    pid_t Start(const std::string& exe, std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), exe);
        return StartChild(kWine, env_, arguments);
    }

private:
    std::vector<std::string> env_;
};

bool WineFiguresPossible()
{
    namespace fs = std::filesystem;
    for (const char* program : {"/win/leds.exe", "/win/dist/leds.exe", "/bench/windows/dist/plain-window.exe",
                                "/ledsctl/ledsctl.exe", "/bench/windows/ledsctl-floor.exe", "/wineprefix/.leds-ready"})
        if (!fs::exists(kWindowsBuild + program)) {
            std::printf("(no %s%s: the figures under Wine are left out; build the Windows side and run its tests "
                        "once)\n",
                        kWindowsBuild.c_str(), program);
            return false;
        }
    return fs::exists(kWine) && fs::exists(kWineserver);
}

// leds.exe as it ships (stripped, win/dist) and as built (with its debug
// information, which Wine reads into memory with the image: that was the
// 1.23x once printed here) against the plain window, stripped alike.
void WineWindowFigures(const std::string& display, FirstFrameWatch& watch, int matrices)
{
    FakeHidraw fake;
    for (int i = 0; i < matrices; ++i)
        fake.Plug(device::kLedMatrix.VendorId, std::uint16_t(0x0140 + i), descriptors::kMatrix);
    WineSession wine(fake.RootPath(""), display);
    constexpr int kPrograms = 3;
    const std::string programs[kPrograms] = {kWindowsBuild + "/win/dist/leds.exe",
                                             kWindowsBuild + "/bench/windows/dist/plain-window.exe",
                                             kWindowsBuild + "/win/leds.exe"};
    // Peak working set (VmHWM) as of the first settled frame, and once the
    // picture has stayed for the settling time (the device list has started).
    std::vector<double> ms[kPrograms], kib[kPrograms], settledKib[kPrograms];
    int missing = 0;
    for (int round = 0; round < 15; ++round)
        for (int k = 0; k < kPrograms; ++k) {
            const int which = (round + k) % kPrograms;
            watch.Arm();
            const auto launched = std::chrono::steady_clock::now();
            const pid_t child = wine.Start(programs[which], {});
            long peak = -1; // as of the settled picture
            const auto frame = watch.Wait("LEDs", std::chrono::milliseconds(400), std::chrono::seconds(30),
                                          [&] { peak = PeakResidentKiBOf(child); });
            const long settled = PeakResidentKiBOf(child);
            ::kill(child, SIGKILL);
            WaitChild(child);
            if (!frame) {
                ++missing;
                continue;
            }
            ms[which].push_back(std::chrono::duration<double, std::milli>(*frame - launched).count());
            kib[which].push_back(double(peak));
            settledKib[which].push_back(double(settled));
        }
    const auto ratio = [](double ours, double reference) { return reference > 0 ? ours / reference : 0; };
    const std::string where = matrices ? std::to_string(matrices) + " matrices" : "no device";
    const double plain = Median(ms[1]), plainMemory = Median(kib[1]), plainSettled = Median(settledKib[1]);
    PrintRow("leds.exe (Wine) to first frame, " + where + ", against plain window", MsText(Median(ms[0])),
             MsText(plain), ratio(Median(ms[0]), plain), 1.05);
    PrintRow("  peak working set (VmHWM at that frame) against plain window", MibText(Median(kib[0])),
             MibText(plainMemory), ratio(Median(kib[0]), plainMemory), 1.03);
    PrintRow("  peak working set 0.4 s later (device list started)", MibText(Median(settledKib[0])),
             MibText(plainSettled), ratio(Median(settledKib[0]), plainSettled), 0);
    PrintRow("  leds.exe as built (debug information) to first frame", MsText(Median(ms[2])), MsText(plain),
             ratio(Median(ms[2]), plain), 0);
    PrintRow("  leds.exe as built, peak working set at that frame", MibText(Median(kib[2])), MibText(plainMemory),
             ratio(Median(kib[2]), plainMemory), 0);
    if (missing > 0)
        std::printf("  (%d runs showed no settled frame within 30 s: left out)\n", missing);
}

void WineCommandFigure(const std::string& display)
{
    FakeHidraw fake;
    const auto matrix = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    WineSession wine(fake.RootPath(""), display);
    int failures = 0;
    const auto run = [&](std::string exe, std::vector<std::string> arguments) {
        return [&wine, &failures, exe, arguments] {
            if (WaitChild(wine.Start(exe, arguments)) != 0)
                ++failures;
        };
    };
    const SideBySide set = Compare(
        run(kWindowsBuild + "/ledsctl/ledsctl.exe", {"set", "0102040810204080"}),
        run(kWindowsBuild + "/bench/windows/ledsctl-floor.exe", {}),
        [&] { fake.Written(matrix, 0, std::chrono::milliseconds(0)); }, 9, 2);
    PrintRow("ledsctl.exe set (Wine), 1 matrix, against SetupAPI/HID floor", Micros(set.Ours), Micros(set.Reference),
             set.Ratio(), 1.10, Difference(set.Ours, set.Reference));
    if (failures > 0)
        std::printf("  (%d runs failed: the figure is not valid)\n", failures);
}

// A 10,000-frame play file opened by leds.exe (launch to its settled first
// frame, the strip showing every frame) against ledsctl.exe play reading it
// (launch to its first frame at the matrix), with both peaks.
void WineOpenFigure(const std::string& display, FirstFrameWatch& watch)
{
    FakeHidraw fake;
    const auto matrix = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    WineSession wine(fake.RootPath(""), display);
    const std::string file = "/tmp/leds-bench-10000-" + std::to_string(getpid()) + ".ledplay";
    {
        std::FILE* out = std::fopen(file.c_str(), "w");
        std::uint32_t seed = 1;
        for (int i = 0; i < 10'000 && out; ++i) {
            for (int r = 0; r < 8; ++r) {
                seed = seed * 1664525u + 1013904223u;
                std::fprintf(out, r ? " %02X" : "%02X", unsigned(seed >> 24));
            }
            std::fprintf(out, "\n");
        }
        if (out)
            std::fclose(out);
    }
    std::string windowsFile = "Z:" + file;
    std::replace(windowsFile.begin(), windowsFile.end(), '/', '\\');
    const std::string title = file.substr(file.rfind('/') + 1) + " - LEDs";
    std::vector<double> ms[2], kib[2];
    int missing = 0;
    for (int round = 0; round < 7; ++round)
        for (int k = 0; k < 2; ++k) {
            const int which = (round + k) % 2;
            fake.Written(matrix, 0, std::chrono::milliseconds(0));
            watch.Arm();
            const auto launched = std::chrono::steady_clock::now();
            std::optional<std::chrono::steady_clock::time_point> done;
            long peak = -1;
            pid_t child = -1;
            if (which == 0) {
                child = wine.Start(kWindowsBuild + "/win/dist/leds.exe", {windowsFile});
                done = watch.Wait(title, std::chrono::milliseconds(400), std::chrono::seconds(30),
                                  [&] { peak = PeakResidentKiBOf(child); });
            } else {
                child = wine.Start(kWindowsBuild + "/ledsctl/ledsctl.exe", {"play", windowsFile});
                constexpr std::size_t kReport = 9; // report ID 0 and the eight rows
                if (fake.Written(matrix, kReport, std::chrono::seconds(30)).size() >= kReport)
                    done = std::chrono::steady_clock::now();
                peak = PeakResidentKiBOf(child);
            }
            ::kill(child, SIGKILL);
            WaitChild(child);
            if (!done) {
                ++missing;
                continue;
            }
            ms[which].push_back(std::chrono::duration<double, std::milli>(*done - launched).count());
            kib[which].push_back(double(peak));
        }
    std::remove(file.c_str());
    char ours[32], reference[32], oursMemory[32], referenceMemory[32];
    std::snprintf(ours, sizeof ours, "%.1f ms", Median(ms[0]));
    std::snprintf(reference, sizeof reference, "%.1f ms", Median(ms[1]));
    std::snprintf(oursMemory, sizeof oursMemory, "%.1f MiB", Median(kib[0]) / 1024);
    std::snprintf(referenceMemory, sizeof referenceMemory, "%.1f MiB", Median(kib[1]) / 1024);
    PrintRow("leds.exe (Wine) opens 10,000 frames, against ledsctl.exe play", ours, reference,
             Median(ms[1]) > 0 ? Median(ms[0]) / Median(ms[1]) : 0, 0);
    PrintRow("  peak working set", oursMemory, referenceMemory,
             Median(kib[1]) > 0 ? Median(kib[0]) / Median(kib[1]) : 0, 0);
    if (missing > 0)
        std::printf("  (%d runs showed no first frame within 30 s: left out)\n", missing);
}

void WineFigures()
{
    if (!WineFiguresPossible())
        return;
    const XvfbServer x;
    FirstFrameWatch watch(x.Display());
    if (x.Display().empty() || !watch.Ready()) {
        std::printf("(no Xvfb with the damage extension: the figures under Wine are left out)\n");
        return;
    }
    for (int matrices : {0, 2})
        WineWindowFigures(x.Display(), watch, matrices);
    WineCommandFigure(x.Display());
    WineOpenFigure(x.Display(), watch);
}

} // namespace

int main(int argc, char* argv[])
{
    if (!FakeHidraw::InMockEnvironment()) {
        std::fprintf(stderr, "leds-bench runs under umockdev-wrapper (./dev.sh bench)\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it is measured
    // Named sections alone when any are named: send read rescan start-up open click ledsctl wine play.
    const std::vector<std::string> named(argv + 1, argv + argc);
    const auto wanted = [&](const char* section) {
        return named.empty() || std::find(named.begin(), named.end(), section) != named.end();
    };
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    PrintHeader();
    if (wanted("send"))
        for (int matrices : {1, 8, 32})
            SendPassFigures(matrices);
    if (wanted("read"))
        ReadFigure();
    if (wanted("rescan"))
        RescanFigures();
    if (wanted("start-up")) {
        for (int matrices : {0, 8})
            StartUpFigures("offscreen", "", matrices);
        const XvfbServer x;
        if (x.Display().empty())
            std::printf("(no Xvfb: the figures under X are left out)\n");
        else
            for (int matrices : {0, 8})
                StartUpFigures("Xvfb", x.Display(), matrices);
    }
    if (wanted("open"))
        OpenFigure();
    if (wanted("click"))
        ClickCostFigure();
    if (wanted("ledsctl"))
        for (int matrices : {1, 8, 32})
            CommandFigures(matrices);
    if (wanted("wine"))
        WineFigures();
    if (wanted("play"))
        PlayFigures();
    return 0;
}
