#pragma once

// An LED report as a device gets it: the report ID byte, the given rows
// from byte 1 (the rows not given zero), and zeros up to `length`, the
// device's output report length (9 for the matrix, ID and eight rows).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

inline std::vector<std::uint8_t> ReportBytes(std::span<const std::uint8_t> rows, std::size_t length = 9,
                                             std::uint8_t reportId = 0)
{
    std::vector<std::uint8_t> report(length, 0);
    report.at(0) = reportId;
    std::size_t i = 1;
    for (std::uint8_t row : rows)
        report.at(i++) = row;
    return report;
}

inline std::vector<std::uint8_t> ReportBytes(std::initializer_list<std::uint8_t> rows, std::size_t length = 9,
                                             std::uint8_t reportId = 0)
{
    return ReportBytes(std::span<const std::uint8_t>(rows.begin(), rows.size()), length, reportId);
}

// `times` copies of `report` back to back, as a byte stream shows them.
inline std::vector<std::uint8_t> Repeated(const std::vector<std::uint8_t>& report, int times)
{
    std::vector<std::uint8_t> all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), report.begin(), report.end());
    return all;
}
