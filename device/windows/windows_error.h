#pragma once

#include "device/io_result.h"

#include <cstdint>
#include <string_view>

namespace device::windows_hid {

// The one table from Windows' error codes to the device layer's errno
// values, which every front-end prints the same way on every platform:
// access denied -> EACCES, sharing violation -> EBUSY, device gone ->
// ENODEV, our own time-out -> ETIMEDOUT, anything else -> EIO.
int ErrnoFromWindowsError(std::uint32_t error);

IoResult FailureFromWindowsError(std::uint32_t error, std::string_view what);

} // namespace device::windows_hid
