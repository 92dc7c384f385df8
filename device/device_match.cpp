#include "device/device_match.h"

#include "device/hid_device.h"

namespace hid {

bool DeviceMatch::Match(THidDevice& device) const
{
    return MatchesIds(device.VendorID(), device.ProductID()) && device.Caps().Usage == Usage;
}

} // namespace hid
