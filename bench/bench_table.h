#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

// Side-by-side timing: the two candidates take turns, batch after batch, so
// that drift in the machine's speed touches both alike.
struct SideBySide {
    double Ours = 0;      // median time of one run, in microseconds
    double Reference = 0; // the same for the reference
    double Ratio() const { return Reference > 0 ? Ours / Reference : 0; }
};

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// `runs` calls per batch; `between` runs untimed after each batch.
template <typename Ours, typename Reference, typename Between>
SideBySide Compare(Ours ours, Reference reference, Between between, int batches, int runs)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> mine, theirs;
    const auto time = [&](auto& candidate, std::vector<double>& into) {
        const auto start = Clock::now();
        for (int i = 0; i < runs; ++i)
            candidate();
        into.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / runs);
        between();
    };
    for (int b = 0; b < batches; ++b) {
        if (b % 2 == 0) {
            time(ours, mine);
            time(reference, theirs);
        } else {
            time(reference, theirs);
            time(ours, mine);
        }
    }
    return {Median(mine), Median(theirs)};
}

inline void PrintHeader()
{
    std::printf("%-64s %12s %12s %7s %8s %12s\n", "figure", "ours", "reference", "ratio", "goal", "ours - ref");
}

// `goal` <= 0: a figure shown for reference, with no goal of its own.
inline void PrintRow(const std::string& figure, const std::string& ours, const std::string& reference, double ratio,
                     double goal, const std::string& difference = "")
{
    char goalText[32] = "-";
    if (goal > 0)
        std::snprintf(goalText, sizeof goalText, "<= %.2f", goal);
    std::printf("%-64s %12s %12s %7.2f %8s %12s%s\n", figure.c_str(), ours.c_str(), reference.c_str(), ratio, goalText,
                difference.c_str(),
                goal <= 0      ? ""
                : ratio > goal ? "  not met"
                               : "  met");
}

inline std::string Micros(double us)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f us", us);
    return text;
}
