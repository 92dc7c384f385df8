#pragma once

// Runs the real ledsctl as a child process, with the caller's environment
// (under umockdev-wrapper: the caller's testbed), and collects what it printed.

#include <string>
#include <sys/types.h>
#include <vector>

struct LedsctlResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

class LedsctlProcess {
public:
    // Starts ledsctl with `arguments`; as `uid` unless it is -1.
    LedsctlProcess(const std::string& program, const std::vector<std::string>& arguments, uid_t uid = static_cast<uid_t>(-1));
    ~LedsctlProcess();
    LedsctlProcess(const LedsctlProcess&) = delete;
    LedsctlProcess& operator=(const LedsctlProcess&) = delete;

    // Waits for it to end, at most `seconds`; kills it if it does not.
    LedsctlResult Finish(int seconds = 30);
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
};

LedsctlResult RunLedsctl(const std::string& program, const std::vector<std::string>& arguments,
                         uid_t uid = static_cast<uid_t>(-1));
