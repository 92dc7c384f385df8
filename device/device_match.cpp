/*
 * Matches a device by its IDs, with && sparing others the capability query.
 */
#include "device/device_match.h"

#include "device/hid_device.h"

namespace device {

bool DeviceMatch::Match(HidDevice& device) const
{
    return MatchesIds(device.VendorId(), device.ProductId()) && device.Caps().Usage == Usage;
}

} // namespace device
