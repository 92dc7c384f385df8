// Preloaded ahead of umockdev's library: counts the opens, writes and
// closes of hidraw nodes and the opens of sysfs files that the program
// makes, and passes every call on unchanged.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <mutex>

// Puts itself between the program and the next open, write and close in load order, and keeps
// running totals of what passes. An open that succeeds on a hidraw path marks its descriptor;
// write and close see only a number, so they look that mark up, and close clears it. Totals and
// marks are shared by all threads under one mutex, which is never held during a forwarded call.
struct LedsSyscallCounts {
    int HidrawOpens;
    int HidrawWrites;
    int HidrawCloses;
    int SysfsOpens;
};

namespace {

constexpr int kMaxFd = 4096;
std::mutex guard;
LedsSyscallCounts counts;
bool isHidraw[kMaxFd];

template <typename Function> Function Next(const char* name)
{
    // RTLD_NEXT starts the search after this library; a plain lookup could find the wrapper itself
    // and recurse.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int Opened(const char* path, int fd)
{
    if (!path)
        return fd;
    std::lock_guard lock(guard);
    if (std::strstr(path, "/sys/"))
        ++counts.SysfsOpens;
    if (std::strstr(path, "/dev/hidraw")) {
        ++counts.HidrawOpens;
        // A failed open was counted above but gets no mark. Neither does a descriptor of 4096 or
        // more, so its writes and closes go uncounted.
        if (fd >= 0 && fd < kMaxFd)
            isHidraw[fd] = true;
    }
    return fd;
}

mode_t ModeArgument(int flags, va_list args)
{
    // The caller passes a mode only with these flags. O_TMPFILE includes the O_DIRECTORY bit, so
    // all its bits are compared.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

} // namespace

extern "C" {

LedsSyscallCounts leds_syscall_counts()
{
    std::lock_guard lock(guard);
    return counts;
}

void leds_syscall_counts_reset()
{
    std::lock_guard lock(guard);
    // The marks stay, so a node still open keeps counting after a reset.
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

int close(int fd)
{
    static auto next = Next<int (*)(int)>("close");
    {
        std::lock_guard lock(guard);
        if (fd >= 0 && fd < kMaxFd && isHidraw[fd]) {
            ++counts.HidrawCloses;
            // Cleared before the real close: afterwards the number may already belong to another
            // thread's new open, whose mark this would erase.
            isHidraw[fd] = false;
        }
    }
    return next(fd);
}

} // extern "C"
