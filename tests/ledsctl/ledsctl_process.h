#pragma once

// ledsctl.exe as the Windows tests run it: a child process with pipes of
// the test's own, its output collected.

#include "windows_common/lean_windows.h"

#include <string>
#include <thread>
#include <vector>

struct LedsctlResult {
    int Status = -1;
    std::string Out; // without carriage returns
    std::string Err;
};

// Where the program's standard output goes: a pipe the test reads, a pipe
// whose reading end is closed, or no handle at all.
enum class LedsctlOutput { Collected, Broken, Missing };

// A running ledsctl.exe. Its standard input is a pipe of the test's, never
// the test's own input (its line to the host); Input() writes to it and
// CloseInput() ends it. Arguments are UTF-8, handed over in UTF-16 as a
// console would. Each output pipe is drained on a thread of the test's
// own, so neither fills up.
class LedsctlProcess {
public:
    // `flags`: CreateProcess's, CREATE_NEW_CONSOLE for a console of its own.
    explicit LedsctlProcess(const std::vector<std::string>& arguments, LedsctlOutput output = LedsctlOutput::Collected,
                            DWORD flags = 0);
    ~LedsctlProcess();
    LedsctlProcess(const LedsctlProcess&) = delete;
    LedsctlProcess& operator=(const LedsctlProcess&) = delete;

    DWORD Id() const { return id_; }
    // Whether it ended within `ms`.
    bool Ended(DWORD ms);
    void Input(const std::string& text);
    void CloseInput();
    // Ends its input and waits, at most a minute, for it to end.
    LedsctlResult Finish();

private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
    HANDLE in_ = nullptr;
    HANDLE out_ = nullptr;
    HANDLE err_ = nullptr;
    std::thread outReader_, errReader_;
    std::string outText_, errText_;
};

// Runs ledsctl.exe to its end.
LedsctlResult RunLedsctl(const std::vector<std::string>& arguments, LedsctlOutput output = LedsctlOutput::Collected);
