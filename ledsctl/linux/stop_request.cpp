/*
 * Turns SIGINT and SIGTERM into a flag to poll, and wakes the event loop so that the flag is
 * noticed. The handler stores the signal number and writes a byte to a pipe whose other end the
 * loop watches. Flag and write end are file-wide, since a signal handler is given no object.
 */
#include "ledsctl/stop_request.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace ledsctl {

namespace {

volatile std::sig_atomic_t caught = 0;
int wakeWrite = -1; // the self-pipe's end the handler writes to

extern "C" void OnStopSignal(int signal)
{
    // The first signal is kept, and EndAsSignalled ends the process with that one.
    if (caught == 0)
        caught = signal;
    if (wakeWrite >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1); // full pipe: already awake
    }
}

constexpr int kSignals[] = {SIGINT, SIGTERM};

} // namespace

struct StopRequest::Platform {
    int Read = -1;
    int Write = -1;
    std::unique_ptr<loops::EventLoop::Watch> Watch;
    struct sigaction Previous[2]{};
};

StopRequest::StopRequest(loops::EventLoop& loop) : platform_(std::make_unique<Platform>())
{
    int ends[2];
    if (::pipe(ends) == 0) {
        // Non-blocking at both ends: the handler must not hang on a full pipe, and the drain loop
        // must stop at an empty one.
        for (int end : ends) {
            ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
            ::fcntl(end, F_SETFD, FD_CLOEXEC);
        }
        platform_->Read = ends[0];
        platform_->Write = ends[1];
        wakeWrite = ends[1];
        // The wake-up only ends the loop's wait; Requested() tells the rest.
        platform_->Watch = loop.WatchReadable(ends[0], [fd = ends[0]] {
            char drained[16];
            while (::read(fd, drained, sizeof drained) > 0) {
            }
        });
    }
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // a report being written is written whole
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &action, &platform_->Previous[i]);
}

StopRequest::~StopRequest()
{
    // The old handlers return before the pipe is closed, or a late signal could write to a closed
    // descriptor.
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &platform_->Previous[i], nullptr);
    wakeWrite = -1;
    platform_->Watch.reset();
    if (platform_->Read >= 0) {
        ::close(platform_->Read);
        ::close(platform_->Write);
    }
}

bool StopRequest::Requested() const { return caught != 0; }

void StopRequest::EndAsSignalled()
{
    const int signal = caught ? caught : SIGTERM;
    // The default action must be back and the signal unblocked before raise, so that the parent
    // sees a death by signal, not an exit status.
    std::signal(signal, SIG_DFL);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal);
    ::sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal); // not reached
}

} // namespace ledsctl
