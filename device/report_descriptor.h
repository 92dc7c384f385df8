#pragma once

#include "device/capabilities.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace device {

// What one top-level collection declares. Reports are grouped by
// (top-level collection, report type, report ID); ID 0 stands for a
// collection that uses no report IDs.
struct TopLevelCollection {
    Capabilities Caps;
    std::vector<std::uint8_t> InputReportIds;
    std::vector<std::uint8_t> OutputReportIds;
    std::vector<std::uint8_t> FeatureReportIds;

    bool UsesReportIds() const;
};

// The longest report descriptor a HID device may have: the Linux kernel's
// HID_MAX_DESCRIPTOR_SIZE, which no real descriptor exceeds.
inline constexpr std::size_t kMaxReportDescriptorSize = 4096;

struct DescriptorError {
    std::size_t Offset = 0; // byte offset of the item that could not be taken
    std::string Message;
};

struct ParsedDescriptor {
    std::vector<TopLevelCollection> Collections; // in descriptor order; empty on error
    std::optional<DescriptorError> Error;

    bool Ok() const { return !Error.has_value(); }
};

// Computes every top-level collection's usage and report byte lengths as the
// HID class driver does: each report starts at 8 bits for the report ID byte
// (counted even without IDs), every main item of its type and ID adds
// Report Size x Report Count, constant padding included, and a collection's
// length of a type is the largest over its IDs, or 0 without such items.
// A pure function: it only reads `descriptor`, and never past its end.
ParsedDescriptor ParseReportDescriptor(std::span<const std::uint8_t> descriptor);

} // namespace device
