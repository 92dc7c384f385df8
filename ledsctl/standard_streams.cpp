#include "ledsctl/standard_streams.h"

#include <cerrno>
#include <cstring>

namespace ledsctl {

namespace {

// Standard output's first failure was told: stdio keeps that a write
// failed, not why, and a failed flush throws the buffer away.
bool outputLostTold = false;

void TellOutputLost(const char* program, int reason)
{
    std::fprintf(stderr, "%s: standard output: %s\n", program, reason ? std::strerror(reason) : "write failed");
    outputLostTold = true;
}

} // namespace

bool WriteOutput(std::FILE* out, std::string_view text, const char* program)
{
    if (outputLostTold)
        return false;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), out) == text.size() && !std::ferror(out))
        return true;
    TellOutputLost(program, errno);
    return false;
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
    if (!outputLostTold)
        TellOutputLost(program, reason);
    return false;
}

} // namespace ledsctl
