#include "standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ledsctl {

void GuardStandardDescriptors()
{
#ifndef _WIN32
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open() takes the lowest free descriptor: this one.
        const int null = ::open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
        if (null != fd && null >= 0)
            ::close(null);
    }
#endif
}

bool CloseStandardOutput(const char* program)
{
    errno = 0;
    const bool lostEarlier = std::ferror(stdout) != 0;
    const bool flushed = std::fflush(stdout) == 0;
    int reason = errno;
    // fclose flushes nothing more now, but reports a failure of the close itself.
    const bool closed = std::fclose(stdout) == 0;
    if (closed && flushed && !lostEarlier)
        return true;
    if (flushed && !closed)
        reason = errno;
    std::fprintf(stderr, "%s: standard output: %s\n", program, reason ? std::strerror(reason) : "write failed");
    return false;
}

} // namespace ledsctl
