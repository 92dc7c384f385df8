// Preloaded ahead of umockdev's library: counts the opens, fstats, ioctls,
// reads, writes and closes of hidraw nodes, the opens of sysfs files and
// the netlink sockets that the program makes, and passes every call on
// unchanged. With LEDS_SYSCALL_COUNTS_TO set, a process that exits writes
// its counts to that file, one "name value" a line.

#include "tests/support/syscall_counts.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/socket.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

namespace {

// Descriptors from 0 to 4095 can be marked as hidraw nodes. A hidraw open that returns 4096 or
// more still counts as an open, but later calls on that descriptor are not counted.
constexpr int kMaxFd = 4096;
// Guards both the counts and the marks below. It is not recursive and is released before each
// forwarded call, so a read that blocks does not hold up other threads' calls.
std::mutex guard;
LedsSyscallCounts counts;
bool isHidraw[kMaxFd];

// RTLD_NEXT searches the libraries loaded after this one, so the call goes on down the preload
// chain. A plain call by name could come back to the wrapper itself and recurse without end.
template <typename Function> Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Takes the result of an open already made and returns it as it came, so wrappers can end with it.
// Failed opens are counted too, but only a valid descriptor is marked. One path can raise two
// counts: a report_descriptor under /sys/ adds to both SysfsOpens and DescriptorOpens.
int Opened(const char* path, int fd)
{
    if (!path)
        return fd;
    std::lock_guard lock(guard);
    if (std::strstr(path, "/sys/"))
        ++counts.SysfsOpens;
    if (std::string_view(path).ends_with("/report_descriptor"))
        ++counts.DescriptorOpens;
    if (std::strstr(path, "/dev/hidraw")) {
        ++counts.HidrawOpens;
        if (fd >= 0 && fd < kMaxFd)
            isHidraw[fd] = true;
    }
    return fd;
}

// The caller must hold the guard, since this reads the marks without locking.
bool IsHidrawFd(int fd) { return fd >= 0 && fd < kMaxFd && isHidraw[fd]; }

void CountFstat(int fd)
{
    std::lock_guard lock(guard);
    if (IsHidrawFd(fd))
        ++counts.HidrawFstats;
}

LedsSyscallCounts CountsNow()
{
    std::lock_guard lock(guard);
    return counts;
}

// Written at exit, for a count of a whole process run as a child. The
// file's own open and close are counted after the copy is taken.
__attribute__((destructor)) void WriteCountsAtExit()
{
    const char* to = std::getenv("LEDS_SYSCALL_COUNTS_TO");
    if (!to)
        return;
    // The copy lets the guard go before the file is opened, as an open that came through the
    // wrappers would lock it again.
    const LedsSyscallCounts counted = CountsNow();
    std::FILE* file = std::fopen(to, "w");
    if (!file)
        return;
    std::fprintf(
        file,
        "HidrawOpens %d\nHidrawWrites %d\nHidrawOutputReports %d\nHidrawReads %d\nSysfsOpens %d\nDescriptorOpens %d\n"
        "NetlinkSockets %d\n",
        counted.HidrawOpens, counted.HidrawWrites, counted.HidrawOutputReports, counted.HidrawReads, counted.SysfsOpens,
        counted.DescriptorOpens, counted.NetlinkSockets);
    std::fclose(file);
}

// The mode may be fetched only when the flags promise one. O_TMPFILE includes the O_DIRECTORY bit,
// so the whole mask is compared: a plain O_DIRECTORY open must not read an argument that was never
// passed.
mode_t ModeArgument(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

} // namespace

extern "C" {

LedsSyscallCounts leds_syscall_counts() { return CountsNow(); }

// Zeroes the counts but keeps the marks, so a node opened before the reset still has its later
// reads and writes counted.
void leds_syscall_counts_reset()
{
    std::lock_guard lock(guard);
    counts = {};
}

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    static auto next = Next<int (*)(const char*, int, ...)>("open");
    return Opened(path, next(path, flags, mode));
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    static auto next = Next<int (*)(const char*, int, ...)>("open64");
    return Opened(path, next(path, flags, mode));
}

int openat(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    static auto next = Next<int (*)(int, const char*, int, ...)>("openat");
    return Opened(path, next(dir, path, flags, mode));
}

int openat64(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeArgument(flags, args);
    va_end(args);
    static auto next = Next<int (*)(int, const char*, int, ...)>("openat64");
    return Opened(path, next(dir, path, flags, mode));
}

// Fortified builds call this entry point for opens without a mode argument, bypassing the plain
// open wrapper.
int __open_2(const char* path, int flags)
{
    static auto next = Next<int (*)(const char*, int)>("__open_2");
    return Opened(path, next(path, flags));
}

int __open64_2(const char* path, int flags)
{
    static auto next = Next<int (*)(const char*, int)>("__open64_2");
    return Opened(path, next(path, flags));
}

int fstat(int fd, struct stat* status)
{
    static auto next = Next<int (*)(int, struct stat*)>("fstat");
    CountFstat(fd);
    return next(fd, status);
}

int fstat64(int fd, struct stat64* status)
{
    static auto next = Next<int (*)(int, struct stat64*)>("fstat64");
    CountFstat(fd);
    return next(fd, status);
}

int ioctl(int fd, unsigned long request, ...)
{
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    static auto next = Next<int (*)(int, unsigned long, ...)>("ioctl");
    {
        std::lock_guard lock(guard);
        if (IsHidrawFd(fd)) {
            // Ignores the size bits of the request, which carry the caller's buffer length:
            // HIDIOCGRAWPHYS(256) matches HIDIOCGRAWPHYS(0). Type, number and direction must still
            // agree.
            const auto same = [&](unsigned long sized) {
                return _IOC_TYPE(request) == _IOC_TYPE(sized) && _IOC_NR(request) == _IOC_NR(sized) &&
                       _IOC_DIR(request) == _IOC_DIR(sized);
            };
            if (request == HIDIOCGRAWINFO)
                ++counts.HidrawRawInfos;
            else if (same(HIDIOCGRAWPHYS(0)))
                ++counts.HidrawRawPhys;
            else if (same(HIDIOCSOUTPUT(0)))
                ++counts.HidrawOutputReports;
            else
                ++counts.HidrawOtherIoctls;
        }
    }
    return next(fd, request, argument);
}

ssize_t read(int fd, void* data, size_t size)
{
    static auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
    {
        std::lock_guard lock(guard);
        if (IsHidrawFd(fd))
            ++counts.HidrawReads;
    }
    return next(fd, data, size);
}

ssize_t write(int fd, const void* data, size_t size)
{
    static auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    {
        std::lock_guard lock(guard);
        if (fd >= 0 && fd < kMaxFd && isHidraw[fd])
            ++counts.HidrawWrites;
    }
    return next(fd, data, size);
}

int socket(int domain, int type, int protocol)
{
    static auto next = Next<int (*)(int, int, int)>("socket");
    // Counted before the call, so an attempt that fails counts as well.
    if (domain == AF_NETLINK) {
        std::lock_guard lock(guard);
        ++counts.NetlinkSockets;
    }
    return next(domain, type, protocol);
}

int close(int fd)
{
    static auto next = Next<int (*)(int)>("close");
    {
        std::lock_guard lock(guard);
        if (fd >= 0 && fd < kMaxFd && isHidraw[fd]) {
            ++counts.HidrawCloses;
            // Cleared before the real close: once that frees the number, another thread's open may
            // receive it, and clearing afterwards could wipe the new mark.
            isHidraw[fd] = false;
        }
    }
    return next(fd);
}

} // extern "C"
