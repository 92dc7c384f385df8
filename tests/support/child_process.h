#pragma once

// Runs a program (the real ledsctl, Wine, xdotool) as a child process, with
// the caller's environment (under umockdev-wrapper: the caller's testbed),
// and collects what it printed.

#include <string>
#include <sys/types.h>
#include <vector>

struct ChildResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

class ChildProcess {
public:
    // Starts `program` (a full path) with `arguments`; as `uid` unless it is
    // -1; its standard input a pipe that Input() writes to if `pipeInput`,
    // else the caller's.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 uid_t uid = static_cast<uid_t>(-1), bool pipeInput = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits for it to end, at most `seconds`; kills it if it does not.
    ChildResult Finish(int seconds = 30);
    pid_t Pid() const { return pid_; }

    // Writes `text` to its standard input; CloseInput() ends that input.
    void Input(const std::string& text);
    void CloseInput();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    int in_ = -1;
};

ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     uid_t uid = static_cast<uid_t>(-1));
