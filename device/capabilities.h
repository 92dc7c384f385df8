#pragma once

#include <cstdint>

namespace device {

// The capabilities of one top-level collection, laid out as the HID class
// driver's caps record is documented: 64 bytes, the three report lengths
// counting the report ID byte. Fields the parser does not compute stay 0.
struct HIDP_CAPS {
    std::uint16_t Usage = 0;
    std::uint16_t UsagePage = 0;
    std::uint16_t InputReportByteLength = 0;
    std::uint16_t OutputReportByteLength = 0;
    std::uint16_t FeatureReportByteLength = 0;
    std::uint16_t Reserved[17] = {};
    std::uint16_t NumberLinkCollectionNodes = 0;
    std::uint16_t NumberInputButtonCaps = 0;
    std::uint16_t NumberInputValueCaps = 0;
    std::uint16_t NumberInputDataIndices = 0;
    std::uint16_t NumberOutputButtonCaps = 0;
    std::uint16_t NumberOutputValueCaps = 0;
    std::uint16_t NumberOutputDataIndices = 0;
    std::uint16_t NumberFeatureButtonCaps = 0;
    std::uint16_t NumberFeatureValueCaps = 0;
    std::uint16_t NumberFeatureDataIndices = 0;

    friend bool operator==(const HIDP_CAPS&, const HIDP_CAPS&) = default;
};

static_assert(sizeof(HIDP_CAPS) == 64, "the caps record is 64 bytes");

} // namespace device
