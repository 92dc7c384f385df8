#pragma once

#include <cstdint>

namespace device {

// What a top-level collection says of itself: its usage, and the length of
// each of its report types counting the report ID byte (sent even by a
// collection without IDs), 0 for a type it has no report of.
struct Capabilities {
    std::uint16_t Usage = 0;
    std::uint16_t UsagePage = 0;
    std::uint16_t InputReportByteLength = 0;
    std::uint16_t OutputReportByteLength = 0;
    std::uint16_t FeatureReportByteLength = 0;

    friend bool operator==(const Capabilities&, const Capabilities&) = default;
};

} // namespace device
