#pragma once

#include "ledsctl/command_line.h"

#include "device/device_list.h"
#include "loops/runnable_event_loop.h"

#include <cstdio>

namespace ledsctl {

enum ExitCode : int {
    kDone = 0,
    kNoDevice = 1,
    kUsage = 2,
    kCannotOpen = 3,
    kTransferFailed = 4,
};

// Carries out `invocation` (list, set or read) on the matrices of `devices`
// lists, results to `out` and messages to `err`; returns the exit code.
int RunCommand(const Invocation& invocation, device::DeviceList& devices, loops::RunnableEventLoop& loop,
               std::FILE* out, std::FILE* err);

} // namespace ledsctl
