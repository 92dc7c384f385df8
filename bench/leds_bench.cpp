// The program's figures, each measured side by side with its reference in
// one run:
//   1. a send pass over 1, 8 and 32 emulated matrices against the floor:
//      the same process doing only open + write + close on the same nodes;
//   2. a rescan of 64 emulated hidraw nodes against hidapi's hid_enumerate;
//   3. start-up to the first exposed frame, and peak resident memory,
//      against a bare Qt window of the same size;
//   4. what one LED click costs in system calls (a test; its result is shown).
// Runs under umockdev (umockdev-wrapper), on the offscreen platform.

#include "fake_hidraw.h"

#include "bench_table.h"
#include "device_match.h"
#include "hid_device_controller.h"
#include "led_matrix.h"
#include "qt_event_loop.h"

#include <hidapi.h>

#include <QApplication>

#include <cstdlib>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

void SendPassFigure(int matrices)
{
    FakeHidraw fake;
    std::vector<FakeHidraw::Device> nodes;
    for (int i = 0; i < matrices; ++i)
        nodes.push_back(fake.Plug(0x07C0, std::uint16_t(0x0140 + i % 32), descriptors::kMatrix));
    // The pass the form makes, over the controller alone: no window.
    TQtEventLoop loop;
    hid::THidDeviceController list(hid::CreatePlatformHidBackend(loop), loop);
    QCoreApplication::processEvents(); // the first scan
    TLedReport outReport{};

    const auto pass = [&] {
        list.OnEnumerate = [&](hid::THidDevice& HidDev, int) {
            outReport[led_report::kReportIdByte] = 0;
            if (hid::IsLedMatrix(HidDev))
                hid::WriteLedReport(HidDev, outReport);
            return true;
        };
        list.Enumerate();
    };
    const std::uint8_t report[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const auto floor = [&] {
        for (const auto& node : nodes) {
            const int fd = ::open(node.DevNode.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0)
                continue;
            if (::write(fd, report, sizeof report) < 0)
                std::perror("write");
            ::close(fd);
        }
    };
    const auto drain = [&] {
        for (const auto& node : nodes)
            fake.Written(node, 1);
    };
    const SideBySide figure = Compare(pass, floor, drain, 21, 100);
    PrintRow("send pass, " + std::to_string(matrices) + (matrices == 1 ? " matrix" : " matrices"),
             Micros(figure.Ours), Micros(figure.Reference), figure.Ratio(), 1.10);
}

// Not a figure: what the node identity check (HIDIOCGRAWINFO after each
// open) costs on an emulated node, where umockdev handles every ioctl in
// user space. On a real hidraw node it is one short system call.
void IdentityCheckNote()
{
    FakeHidraw fake;
    const auto node = fake.Plug(0x07C0, 0x0140, descriptors::kMatrix);
    const auto openClose = [&](bool identify) {
        const int fd = ::open(node.DevNode.c_str(), O_RDWR | O_CLOEXEC);
        hidraw_devinfo info{};
        if (identify)
            ::ioctl(fd, HIDIOCGRAWINFO, &info);
        ::close(fd);
    };
    const SideBySide cost = Compare([&] { openClose(true); }, [&] { openClose(false); }, [] {}, 21, 100);
    std::printf("  (of which the identity ioctl on an emulated node: %.1f us per open; open + close alone: %.1f us)\n",
                cost.Ours - cost.Reference, cost.Reference);
}

void RescanFigure()
{
    FakeHidraw fake;
    for (int i = 0; i < 64; ++i) {
        if (i % 8 == 0)
            fake.Plug(0x07C0, std::uint16_t(0x0140 + i / 8), descriptors::kMatrix);
        else
            fake.Plug(0x046A, std::uint16_t(i), descriptors::kKeyboard);
    }
    TQtEventLoop loop;
    hid::THidDeviceController list(hid::CreatePlatformHidBackend(loop), loop);
    QCoreApplication::processEvents();
    hid_init();
    hid_device_info* probe = hid_enumerate(0, 0);
    int hidapiCount = 0;
    for (hid_device_info* d = probe; d; d = d->next)
        ++hidapiCount;
    hid_free_enumeration(probe);
    if (list.Count() != 64 || hidapiCount != 64)
        std::printf("(listed %d entries, hidapi %d: both should be 64)\n", list.Count(), hidapiCount);

    const SideBySide figure = Compare([&] { list.Rescan(); },
                                      [] { hid_free_enumeration(hid_enumerate(0, 0)); }, [] {}, 21, 20);
    hid_exit();
    PrintRow("rescan, 64 nodes (8 matrices)", Micros(figure.Ours), Micros(figure.Reference), figure.Ratio(), 1.0);
}

struct ProbeRun {
    double Milliseconds = 0;
    long PeakKiB = 0;
};

// Runs `path` with exactly `env`, stderr silenced; returns its exit status
// (-1 if it could not run) and what it printed.
int Spawn(const char* path, std::vector<std::string> env, std::string* printed)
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
    char* argv[] = {const_cast<char*>(path), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, path, &actions, nullptr, argv, envp.data());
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

// A probe runs without umockdev, on the offscreen platform, told when it
// was launched.
ProbeRun RunProbe(const char* path)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::string printed;
    Spawn(path,
          {"LEDS_LAUNCH_NS=" + std::to_string(now.tv_sec * 1000000000LL + now.tv_nsec), "QT_QPA_PLATFORM=offscreen",
           "HOME=/tmp"},
          &printed);
    long long ns = 0;
    long kib = 0;
    if (std::sscanf(printed.c_str(), "%lld %ld", &ns, &kib) != 2)
        return {};
    return {ns / 1e6, kib};
}

void StartUpFigures()
{
    std::vector<double> oursMs, bareMs, oursKiB, bareKiB;
    for (int i = 0; i < 30; ++i) {
        const bool oursFirst = i % 2 == 0;
        const ProbeRun a = RunProbe(oursFirst ? LEDS_PROBE : LEDS_BARE_PROBE);
        const ProbeRun b = RunProbe(oursFirst ? LEDS_BARE_PROBE : LEDS_PROBE);
        const ProbeRun& ours = oursFirst ? a : b;
        const ProbeRun& bare = oursFirst ? b : a;
        oursMs.push_back(ours.Milliseconds);
        bareMs.push_back(bare.Milliseconds);
        oursKiB.push_back(double(ours.PeakKiB));
        bareKiB.push_back(double(bare.PeakKiB));
    }
    const auto ms = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f ms", v);
        return std::string(text);
    };
    const auto mib = [](double kib) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f MiB", kib / 1024);
        return std::string(text);
    };
    const double t = Median(oursMs), tb = Median(bareMs), m = Median(oursKiB), mb = Median(bareKiB);
    PrintRow("start-up to first frame", ms(t), ms(tb), tb > 0 ? t / tb : 0, 1.15);
    PrintRow("peak resident memory at first frame", mib(m), mib(mb), mb > 0 ? m / mb : 0, 1.10);
}

void ClickCostFigure()
{
    // Counting needs a library preloaded in front of umockdev's: that is
    // the test's own set-up, so run it and show what it checked.
    const int status = Spawn(LEDS_CLICK_TEST,
                             {std::string("LD_PRELOAD=") + LEDS_SYSCALL_COUNTER + ":libumockdev-preload.so.0",
                              "QT_QPA_PLATFORM=offscreen", "HOME=/tmp"},
                             nullptr);
    std::printf("%-44s %s\n", "one click, N = 1 and N = 8 matrices",
                status == 0 ? "2N opens, 2N writes, 2N closes, no sysfs open (test passed)"
                            : "test_click_syscalls FAILED: see ctest -R test_click_syscalls");
}

} // namespace

int main(int argc, char* argv[])
{
    if (!FakeHidraw::InMockEnvironment()) {
        std::fprintf(stderr, "leds-bench runs under umockdev-wrapper (./dev.sh bench)\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    PrintHeader();
    for (int matrices : {1, 8, 32})
        SendPassFigure(matrices);
    IdentityCheckNote();
    RescanFigure();
    StartUpFigures();
    ClickCostFigure();
    return 0;
}
