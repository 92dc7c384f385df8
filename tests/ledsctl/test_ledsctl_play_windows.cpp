// ledsctl.exe's play, text, image and identify end to end under Wine: the
// real command, started as a child process, against emulated matrices that
// wine-hid-host serves, and the reports each received, in order.

#include "tests/support/wine/host_link.h"
#include "tests/ledsctl/ledsctl_process.h"
#include "tests/ledsctl/ledsctl_play_frames.h"

#include "windows_common/lean_windows.h"
#include "device/led_matrix.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

// What reached `node`, waiting until `expected` bytes are there, at most ten seconds.
Bytes Receive(HostLink& host, const std::string& node, std::size_t expected)
{
    Bytes got;
    for (int i = 0; i < 10 && got.size() < expected; ++i) {
        const Bytes more = host.Written(node, expected - got.size());
        got.insert(got.end(), more.begin(), more.end());
    }
    return got;
}

std::string File(const std::string& name, const std::string& content)
{
    std::ofstream(name, std::ios::binary) << content;
    return name;
}

// The paths of the matrices Wine lists, in list order, once there are `count`.
std::vector<std::string> MatrixPaths(std::size_t count)
{
    std::vector<std::string> paths;
    for (int attempt = 0; attempt < 200 && paths.size() < count; ++attempt) {
        paths.clear();
        std::istringstream lines(RunLedsctl({"list"}).Out);
        for (std::string line; std::getline(lines, line);)
            paths.push_back(line.substr(0, line.find('\t')));
        if (paths.size() < count)
            ::Sleep(100);
    }
    return paths;
}

} // namespace

TEST_CASE("play")
{
    HostLink host;
    const std::string shortNode = host.Plug(device::kLedMatrix.VendorId, 0x0140, "led_matrix");
    const std::string longNode = host.Plug(device::kLedMatrix.VendorId, 0x0141, "led_matrix_long_output");
    const std::string stranger = host.Plug(0x07C1, 0x0140, "led_matrix");
    const std::vector<std::string> paths = MatrixPaths(2);
    REQUIRE_MESSAGE(paths.size() == 2, "Wine never listed the emulated matrices");

    const Rows kHeart{0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18};
    const std::string heart = File("heart.txt", "# a frame file\n18 3C 7E FF FF 7E 3C 18 @20\n0102040810204080\n");
    std::string strip = "P1 8 16\n";
    for (const Rows& frame : {kF, kDiagonal})
        for (std::uint8_t row : frame)
            for (int column = 0; column < 8; ++column)
                strip += ((row >> column) & 1) ? "1 " : "0 ";
    const std::string pbm = File("strip.pbm", strip);
    const struct {
        std::vector<std::string> Arguments;
        std::vector<Rows> Expected;
    } cases[] = {
        {{"play", heart, "--interval", "20"}, {kHeart, kDiagonal}},
        {{"play", heart, "--interval", "20", "--loop", "2", "--clear-on-exit"},
         {kHeart, kDiagonal, kHeart, kDiagonal, kDark}},
        {{"play", File("f.txt", Line(kF, "")), "--rotate", "90"}, {{0xF0, 0xA0, 0xA0, 0x80, 0, 0, 0, 0}}},
        {{"image", pbm, "--interval", "20", "--flip", "horizontal"},
         {{0xF0, 0x80, 0xE0, 0x80, 0, 0, 0, 0}, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Arguments.front());
        CAPTURE(c.Arguments.back());
        const LedsctlResult result = RunLedsctl(c.Arguments);
        CHECK(result.Status == 0);
        CheckPlayed(Frames(Receive(host, shortNode, 9 * c.Expected.size()), 9), c.Expected, result.Err);
        CheckPlayed(Frames(Receive(host, longNode, 17 * c.Expected.size()), 17), c.Expected, result.Err);
    }

    // text shows what --frames prints.
    const LedsctlResult printed = RunLedsctl({"text", "Hi", "--frames", "--speed", "50"});
    CHECK(printed.Status == 0);
    std::vector<Rows> expected;
    std::istringstream lines(printed.Out);
    for (std::string line; std::getline(lines, line);)
        expected.push_back(RowsOfFrameLine(line));
    REQUIRE(expected.size() == 14);
    const LedsctlResult text = RunLedsctl({"text", "Hi", "--speed", "50"});
    CHECK(text.Status == 0);
    CheckPlayed(Frames(Receive(host, shortNode, 9 * 14), 9), expected, text.Err);
    CheckPlayed(Frames(Receive(host, longNode, 17 * 14), 17), expected, text.Err);

    // Files as Windows editors write them.
    for (const PlayFileCase& c : WindowsTextCases()) {
        CAPTURE(std::string(c.Name));
        const LedsctlResult result = RunLedsctl({"play", File("windows.txt", c.Text)});
        CHECK(result.Status == 0);
        CheckPlayed(Frames(Receive(host, shortNode, 9 * c.Expected.size()), 9), c.Expected, result.Err);
        CheckPlayed(Frames(Receive(host, longNode, 17 * c.Expected.size()), 17), c.Expected, result.Err);
    }

    // A bad line: refused with its number, nothing shown.
    const LedsctlResult bad = RunLedsctl({"play", File("bad.txt", Line(kF) + "01 02\n")});
    CHECK(bad.Status == 2);
    CHECK(bad.Err == "ledsctl: bad.txt: line 2: 2 row values, not 8 (or one of 16 hex digits)\n");

    // Standard input: each frame as its line arrives, the end of input the end.
    LedsctlProcess streaming({"play", "-"});
    streaming.Input(Line(kF));
    CHECK(Frames(Receive(host, shortNode, 9), 9) == std::vector<Rows>{kF});
    streaming.Input("FF FF FF FF");
    CHECK(host.Written(shortNode, 0).empty()); // half a line waits for the rest
    streaming.Input(" FF FF FF FF @1\n");
    CHECK(Frames(Receive(host, shortNode, 9), 9) == std::vector<Rows>{kFull});
    const LedsctlResult streamed = streaming.Finish();
    CHECK(streamed.Status == 0);
    CHECK(streamed.Err.empty());
    CHECK(Frames(Receive(host, longNode, 34), 17) == std::vector<Rows>{kF, kFull});

    // identify: the named matrix blinks, then is dark, as it sent nothing.
    const LedsctlResult identified = RunLedsctl({"identify", "--device", paths[1]});
    CHECK(identified.Status == 0);
    std::vector<Rows> blinks;
    for (int i = 0; i < 4; ++i) {
        blinks.push_back(kFull);
        blinks.push_back(kDark);
    }
    blinks.push_back(kDark);
    CHECK(Frames(Receive(host, longNode, 17 * 9), 17) == blinks);
    CHECK(host.Written(shortNode, 0).empty());
    CHECK(host.Written(stranger, 0).empty());
}

TEST_CASE("hot-plug")
{
    HostLink host;
    const std::string first = host.Plug(device::kLedMatrix.VendorId, 0x0140, "led_matrix");
    const std::vector<std::string> paths = MatrixPaths(1);
    REQUIRE_MESSAGE(paths.size() == 1, "Wine never listed the emulated matrix");

    LedsctlProcess play({"play", "-"});
    std::vector<Rows> all;
    const auto step = [&] {
        all.push_back(Numbered(static_cast<int>(all.size()) + 1));
        play.Input(Line(all.back()));
        REQUIRE(Frames(Receive(host, first, 9), 9) == std::vector<Rows>{all.back()});
    };
    step();
    const std::string late = host.Plug(device::kLedMatrix.VendorId, 0x0141, "led_matrix_long_output");
    // It joins once Wine and the play have heard of it: then it gets every frame.
    std::vector<Rows> lateGot;
    for (int i = 0; i < 100 && lateGot.empty(); ++i) {
        step();
        lateGot = Frames(host.Written(late, 0), 17);
    }
    REQUIRE(!lateGot.empty());
    step();
    for (int i = 0; i < 10 && lateGot.back() != all.back(); ++i) {
        const std::vector<Rows> more = Frames(Receive(host, late, 17), 17);
        lateGot.insert(lateGot.end(), more.begin(), more.end());
    }
    REQUIRE(lateGot.size() >= 2);
    CHECK(lateGot == std::vector<Rows>(all.end() - static_cast<std::ptrdiff_t>(lateGot.size()), all.end()));

    // The late one pulled out again: the first goes on, and one line says so.
    // (Pulling out the first instead leaves Wine 8 refusing the other's
    // handles, and new ones, with access denied.)
    host.Unplug(late);
    for (int i = 0; i < 3; ++i)
        step();
    const LedsctlResult result = play.Finish();
    CHECK(result.Status == 0);
    const std::string said = "ledsctl: \\\\?\\hid#vid_07c0&pid_0141";
    CHECK(result.Err.rfind(said, 0) == 0);
    CHECK(result.Err.find(" was pulled out; the play goes on without it\n") != std::string::npos);
    CHECK(std::count(result.Err.begin(), result.Err.end(), '\n') == 1);
}

// The last matrix pulled out in the middle of an hour's hold: the play ends at once.
TEST_CASE("held")
{
    HostLink host;
    const std::string node = host.Plug(device::kLedMatrix.VendorId, 0x0140, "led_matrix");
    const std::vector<std::string> paths = MatrixPaths(1);
    REQUIRE_MESSAGE(paths.size() == 1, "Wine never listed the emulated matrix");
    LedsctlProcess play({"play", File("held.txt", Line(kF, " @3600000") + Line(kFull))});
    REQUIRE(Frames(Receive(host, node, 9), 9) == std::vector<Rows>{kF});
    host.Unplug(node);
    const LedsctlResult result = play.Finish(); // a minute at most, not an hour
    CHECK(result.Status == 1);
    CHECK(result.Err == "ledsctl: " + paths[0] + " was pulled out\nledsctl: no LED matrix is left to play to\n");
}

TEST_CASE("ctrl-c")
{
    HostLink host;
    const std::string node = host.Plug(device::kLedMatrix.VendorId, 0x0140, "led_matrix");
    REQUIRE_MESSAGE(MatrixPaths(1).size() == 1, "Wine never listed the emulated matrix");
    std::string frames;
    for (int i = 1; i <= 200; ++i)
        frames += Line(Numbered(i), " @50");
    // A console of its own, which the test then joins to press Ctrl+C in it.
    LedsctlProcess play({"play", File("long.txt", frames), "--clear-on-exit"}, LedsctlOutput::Collected,
                        CREATE_NEW_CONSOLE);
    Bytes got = Receive(host, node, 18);
    REQUIRE(got.size() >= 18);
    ::FreeConsole();
    REQUIRE(::AttachConsole(play.Id()));
    ::SetConsoleCtrlHandler(nullptr, TRUE); // the test itself ignores it
    REQUIRE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    const LedsctlResult result = play.Finish();
    ::FreeConsole();
    CHECK(static_cast<DWORD>(result.Status) == 0xC000013AU); // as a program ends on Ctrl+C
    const Bytes rest = host.Written(node, 0);
    got.insert(got.end(), rest.begin(), rest.end());
    CHECK(got.size() % 9 == 0);
    std::vector<Rows> shown = Frames(got, 9);
    REQUIRE(shown.size() >= 2);
    CHECK(shown.back() == kDark);
    shown.pop_back();
    CHECK(shown.front() == Numbered(1));
    for (std::size_t i = 1; i < shown.size(); ++i)
        CHECK(shown[i][0] > shown[i - 1][0]);
    CHECK(shown.back()[0] < 200);
}
