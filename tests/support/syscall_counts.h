#pragma once

// What the syscall counter (syscall_counter.cpp, preloaded ahead of
// umockdev's library) counted, as it hands it back, and the two functions
// by which it does: the counter defines them from these declarations, and a
// test, which is not linked to it, finds them with PreloadedSyscallCounter().

#include <dlfcn.h>

struct LedsSyscallCounts {
    int HidrawOpens;
    int HidrawWrites;
    int HidrawCloses;
    int SysfsOpens;
    int HidrawFstats;
    int HidrawRawInfos;      // HIDIOCGRAWINFO
    int HidrawRawPhys;       // HIDIOCGRAWPHYS, of any length
    int HidrawOutputReports; // HIDIOCSOUTPUT, of any length
    int HidrawOtherIoctls;
    int HidrawReads;
    int DescriptorOpens; // of sysfs report_descriptor files
    int NetlinkSockets;  // as a udev monitor makes
};

extern "C" {
// The counts since the start or the last reset.
LedsSyscallCounts leds_syscall_counts();
void leds_syscall_counts_reset();
}

// The counter's functions in this process, each null where it is not preloaded.
struct SyscallCounter {
    decltype(&leds_syscall_counts) Counts;
    decltype(&leds_syscall_counts_reset) Reset;
};

inline SyscallCounter PreloadedSyscallCounter()
{
    return {reinterpret_cast<decltype(&leds_syscall_counts)>(dlsym(RTLD_DEFAULT, "leds_syscall_counts")),
            reinterpret_cast<decltype(&leds_syscall_counts_reset)>(dlsym(RTLD_DEFAULT, "leds_syscall_counts_reset"))};
}
