#pragma once

// What the syscall counter (syscall_counter.cpp, preloaded ahead of
// umockdev's library) counted, as it hands it back.
struct LedsSyscallCounts {
    int HidrawOpens;
    int HidrawWrites;
    int HidrawCloses;
    int SysfsOpens;
    int HidrawFstats;
    int HidrawRawInfos; // HIDIOCGRAWINFO
    int HidrawRawPhys;  // HIDIOCGRAWPHYS, of any length
    int HidrawOtherIoctls;
    int HidrawReads;
    int DescriptorOpens; // of sysfs report_descriptor files
    int NetlinkSockets;  // as a udev monitor makes
};
