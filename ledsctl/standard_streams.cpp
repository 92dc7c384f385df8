#include "ledsctl/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ledsctl {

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
