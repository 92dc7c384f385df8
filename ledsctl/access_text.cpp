#include "ledsctl/access_text.h"

#include <cerrno>
#include <cstring>

namespace ledsctl {

bool AnswersAsAnother(const device::IoResult& result)
{
    // The open reached a node, and the identity check after it found another
    // device there, as the device layer words that step ("open: node now
    // belongs to another device", "open: another device answers at this
    // path"). A check that failed as the device left (an ioctl's ENODEV) is
    // worded by its call: gone.
    return result.Errno == ENODEV && result.What.starts_with("open: ") &&
           result.What.find("another") != std::string_view::npos;
}

bool IsGone(const device::IoResult& result)
{
    return (result.Errno == ENODEV || result.Errno == ENOENT || result.Errno == ENXIO) && !AnswersAsAnother(result);
}

std::string AccessText(const device::IoResult& result)
{
    if (AnswersAsAnother(result))
        return "another device answers there";
    if (IsGone(result))
        return "gone";
    switch (result.Errno) {
    case 0:
        return "ok";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EBUSY:
        return "busy";
    case ETIMEDOUT:
        return "timed out";
    case EIO:
        return "I/O error";
    default:
        return std::strerror(result.Errno);
    }
}

bool IsRefusal(const device::IoResult& result)
{
    return result.Errno == EACCES || result.Errno == EPERM || result.Errno == EBUSY;
}

const char* RefusalHint(const device::IoResult& result)
{
    if (result.Errno == EBUSY)
        return "another program holds the matrix without sharing it; close that program and try again";
#ifdef _WIN32
    return "Windows refused access to the matrix";
#else
    return "install the package's udev rule, which lets the user at the seat use USB matrices, and join the "
           "group plugdev to use them from ssh, cron or a service (see the README, \"Device access without "
           "root\"); it covers USB matrices only";
#endif
}

} // namespace ledsctl
