#pragma once

// What the Linux backend's tests share: the reports they expect on the
// emulated nodes, and the link to the matrices over the real backend on the
// plain poll loop, with no toolkit.

#include "tests/support/fake_hidraw.h"

#include "device/device_list.h"
#include "device/matrix_link.h"
#include "loops/poll_event_loop.h"
#include "tests/support/led_reports.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace hidraw_cases {

using Bytes = std::vector<std::uint8_t>;

// The 9-byte report of an unnumbered matrix with one row set.
inline Bytes RowReport(std::size_t row, std::uint8_t value)
{
    std::array<std::uint8_t, 8> rows{};
    rows.at(row) = value;
    return ReportBytes(rows);
}

// The same as a LED report, to send.
inline device::LedReport RowLedReport(std::size_t row, std::uint8_t value)
{
    device::LedReport report{};
    report.at(1 + row) = value;
    return report;
}

// How long a change notice may take to reach the list: a bound, never a
// measure (delivery takes well under a millisecond).
inline constexpr std::chrono::seconds kNoticeWait{5};

// The real backend's device list behind the link to the matrices, on the
// poll loop, started as a front-end starts it: on the loop's first turn.
struct HidrawLink {
    // Turns the loop until the list has started (first scan made).
    bool Start()
    {
        return Loop.RunUntil([this] { return Devices().Started(); }, kNoticeWait);
    }
    // Turns the loop, the udev monitor's watch among it, until `count` are listed.
    bool WaitForCount(int count)
    {
        return Loop.RunUntil([this, count] { return Devices().Count() == count; }, kNoticeWait);
    }

    // What a click on the window sends: the whole report, twice (see
    // editor::Pattern::ToggleLed). The cases that once clicked keep their counts.
    void SendAsAClick(const device::LedReport& report)
    {
        Matrices.Send(report);
        Matrices.Send(report);
    }

    device::DeviceList& Devices() { return Matrices.Devices(); }

    loops::PollEventLoop Loop;
    device::MatrixLink Matrices{device::CreatePlatformHidBackend(Loop), Loop};
};

} // namespace hidraw_cases
