/*
 * Translates Windows error codes into errno values and wraps them as failed results, so that
 * callers can handle errors without knowing Windows codes.
 */
#include "device/windows/windows_error.h"

#include "device/windows/windows_headers.h"

#include <cerrno>

namespace device::windows_hid {

int ErrnoFromWindowsError(std::uint32_t error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
        return EBUSY;
    // A path that is gone and a device that was unplugged look alike to the caller.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_BAD_COMMAND:
        return ENODEV;
    case ERROR_OPERATION_ABORTED: // only our own cancellation aborts a transfer
        return ETIMEDOUT;
    default:
        return EIO;
    }
}

IoResult FailureFromWindowsError(std::uint32_t error, std::string_view what)
{
    return IoResult::Failure(ErrnoFromWindowsError(error), what);
}

} // namespace device::windows_hid
