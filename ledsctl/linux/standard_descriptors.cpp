#include "ledsctl/linux/standard_descriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ledsctl {

void GuardStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open() takes the lowest free descriptor: this one.
        const int null = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (null != fd && null >= 0)
            ::close(null);
    }
}

} // namespace ledsctl
