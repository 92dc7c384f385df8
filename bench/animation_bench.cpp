// The animation room's figures, side by side in one run with a floor:
//   1. reading a 100,000-frame play file (and 10,000 and 1,000, to show how
//      it grows) against a floor that reads the same file into a plain
//      vector of 8-byte arrays, with no messages, limits or holds kept;
//   2. writing those frames as the play format against a floor that prints
//      the arrays;
//   3. 100,000 undo and redo steps of the document against a floor that
//      keeps each step as the frame's index and its rows before;
// each as time (in-process, batches taking turns) and peak memory (each
// candidate alone in a child process of its own, its maximum resident set).
//   animation-bench                 all figures
//   animation-bench --run NAME FILE one candidate, for the memory figure
//   animation-bench --peak PROGRAM ARGUMENT...
//                                   runs PROGRAM and prints its peak resident
//                                   set in KiB: a child forked from this small
//                                   process, so that the figure is not that of
//                                   a large parent (a spawned child's peak
//                                   starts at its parent's)

#include "bench/bench_table.h"

#include "animation/document.h"
#include "animation/play_format.h"
#include "device/row_value.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Rows = std::array<std::uint8_t, 8>;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Frames as a user's animation has them: every row value, a hold on a third.
std::vector<animation::Frame> Frames(int count)
{
    std::vector<animation::Frame> frames;
    for (int i = 0; i < count; ++i) {
        animation::MatrixRows rows{};
        for (std::size_t r = 0; r < rows.size(); ++r)
            rows[r] = static_cast<std::uint8_t>(i * 7 + static_cast<int>(r) * 31);
        frames.push_back({rows, i % 3 == 0 ? std::optional(std::chrono::milliseconds(40 + i % 200)) : std::nullopt});
    }
    return frames;
}

// The floor's reader: eight hex pairs a line, anything after them skipped.
std::vector<Rows> FloorRead(const std::string& text)
{
    std::vector<Rows> frames;
    std::size_t i = 0;
    while (i < text.size()) {
        Rows rows{};
        int row = 0;
        while (i < text.size() && text[i] != '\n' && row < 8) {
            const int high = device::HexDigitValue(text[i]);
            if (high < 0) {
                ++i;
                continue;
            }
            const int low = i + 1 < text.size() ? device::HexDigitValue(text[i + 1]) : -1;
            rows[static_cast<std::size_t>(row++)] = static_cast<std::uint8_t>(low < 0 ? high : high * 16 + low);
            i += low < 0 ? 1 : 2;
        }
        while (i < text.size() && text[i] != '\n')
            ++i;
        ++i;
        if (row == 8)
            frames.push_back(rows);
    }
    return frames;
}

std::string FloorWrite(const std::vector<Rows>& frames)
{
    std::string text;
    text.reserve(frames.size() * 24);
    char line[32];
    for (const Rows& r : frames) {
        std::snprintf(line, sizeof line, "%02X %02X %02X %02X %02X %02X %02X %02X\n", r[0], r[1], r[2], r[3], r[4],
                      r[5], r[6], r[7]);
        text += line;
    }
    return text;
}

std::size_t OursRead(const std::string& text)
{
    const auto frames = animation::ParseFrames(text);
    return std::get<std::vector<animation::Frame>>(frames).size();
}

constexpr int kSteps = 100'000;

// 100,000 clicks on a frame of a 1,000-frame document, then undo and redo
// as far as the history reaches, until 100,000 of each are done.
std::size_t OursUndo()
{
    animation::Document document(Frames(1000));
    std::size_t done = 0;
    for (int i = 0; i < kSteps; ++i) {
        animation::MatrixRows rows = document.CurrentFrame().Rows;
        rows[static_cast<std::size_t>(i % 8)] ^= 1;
        document.EditCurrent(animation::FormEdit::ToggleLed, i % 8, rows);
        if (i % 100 == 0)
            document.GoTo(static_cast<std::size_t>(i / 100));
    }
    while (done < kSteps) {
        std::size_t back = 0;
        while (done + back < kSteps && document.Undo())
            ++back;
        for (std::size_t k = 0; k < back; ++k)
            document.Redo();
        done += back;
    }
    return document.Count();
}

// The floor: the steps as (frame, rows before) in a plain vector.
std::size_t FloorUndo()
{
    std::vector<Rows> frames(1000);
    struct Step {
        std::uint32_t Frame;
        Rows Before;
    };
    std::vector<Step> steps;
    std::size_t current = 0;
    for (int i = 0; i < kSteps; ++i) {
        steps.push_back({static_cast<std::uint32_t>(current), frames[current]});
        frames[current][static_cast<std::size_t>(i % 8)] ^= 1;
        if (i % 100 == 0)
            current = static_cast<std::size_t>(i / 100);
    }
    std::vector<Rows> after(steps.size());
    for (std::size_t k = steps.size(); k-- > 0;) {
        after[k] = frames[steps[k].Frame];
        frames[steps[k].Frame] = steps[k].Before;
    }
    for (std::size_t k = 0; k < steps.size(); ++k)
        frames[steps[k].Frame] = after[k];
    return frames.size();
}

// One candidate alone, as a child process: its maximum resident set in KiB.
long PeakKiB(const char* self, const std::string& name, const std::string& file)
{
    const pid_t child = fork();
    if (child == 0) {
        execl(self, self, "--run", name.c_str(), file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

volatile std::size_t sink; // what a candidate made, kept so that it is made

int RunOne(const std::string& name, const std::string& file)
{
    const std::string text = ReadFile(file);
    if (name == "ours-read")
        sink = OursRead(text);
    else if (name == "floor-read")
        sink = FloorRead(text).size();
    else if (name == "ours-write")
        sink = animation::WriteFrames(std::get<std::vector<animation::Frame>>(animation::ParseFrames(text))).size();
    else if (name == "floor-write")
        sink = FloorWrite(FloorRead(text)).size();
    else if (name == "ours-undo")
        sink = OursUndo();
    else if (name == "floor-undo")
        sink = FloorUndo();
    else
        return 2;
    return 0;
}

std::string KiB(long kib) { return kib < 0 ? "failed" : std::to_string(kib) + " KiB"; }

void Figure(const char* self, const std::string& what, const std::string& ours, const std::string& floor,
            const SideBySide& time, const std::string& file)
{
    PrintRow(what + ": time", Micros(time.Ours), Micros(time.Reference), time.Ratio(), 1.5);
    const long mine = PeakKiB(self, ours, file), theirs = PeakKiB(self, floor, file);
    PrintRow(what + ": peak memory", KiB(mine), KiB(theirs), theirs > 0 ? double(mine) / double(theirs) : 0, 1.5);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--run") == 0)
        return RunOne(argv[2], argv[3]);
    if (argc >= 3 && std::strcmp(argv[1], "--peak") == 0) {
        const pid_t child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execv(argv[2], argv + 2);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (child < 0 || wait4(child, &status, 0, &usage) != child)
            return 1;
        std::printf("%ld\n", usage.ru_maxrss);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    char folder[] = "/tmp/animation-bench.XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    PrintHeader();
    const auto nothing = [] {};
    std::string file100k;
    for (int count : {1'000, 10'000, 100'000}) {
        const std::string file = std::string(folder) + "/frames-" + std::to_string(count) + ".txt";
        std::ofstream(file, std::ios::binary) << animation::WriteFrames(Frames(count));
        const std::string text = ReadFile(file);
        const int runs = count >= 100'000 ? 1 : 10;
        const SideBySide read =
            Compare([&] { sink = OursRead(text); }, [&] { sink = FloorRead(text).size(); }, nothing, 11, runs);
        Figure(argv[0], "read a " + std::to_string(count) + "-frame file", "ours-read", "floor-read", read, file);
        if (count == 100'000) {
            const auto frames = std::get<std::vector<animation::Frame>>(animation::ParseFrames(text));
            const auto rows = FloorRead(text);
            const SideBySide write = Compare([&] { sink = animation::WriteFrames(frames).size(); },
                                             [&] { sink = FloorWrite(rows).size(); }, nothing, 11, runs);
            Figure(argv[0], "write a 100000-frame file", "ours-write", "floor-write", write, file);
            file100k = file;
        }
    }
    const SideBySide undo = Compare([] { sink = OursUndo(); }, [] { sink = FloorUndo(); }, nothing, 11, 1);
    Figure(argv[0], "100000 edits, then 100000 undo and redo steps", "ours-undo", "floor-undo", undo, file100k);
    for (int count : {1'000, 10'000, 100'000})
        std::remove((std::string(folder) + "/frames-" + std::to_string(count) + ".txt").c_str());
    rmdir(folder);
    return 0;
}
