#pragma once

#include <cstdint>

namespace device {

class HidDevice;

// Which HID collections are LED matrices: a vendor, a product range and the
// top-level usage. The usage page is deliberately not compared.
struct DeviceMatch {
    std::uint16_t VendorId;
    std::uint16_t FirstProductId;
    std::uint16_t LastProductId;
    std::uint16_t Usage;

    bool MatchesIds(std::uint16_t vendorId, std::uint16_t productId) const
    {
        return vendorId == VendorId && productId >= FirstProductId && productId <= LastProductId;
    }

    // Tests vendor, then product, and only then asks for the capabilities,
    // so a pass never touches a device of another vendor or product.
    bool Match(HidDevice& device) const;
};

} // namespace device
