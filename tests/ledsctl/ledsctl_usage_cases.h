#pragma once

// Command lines that ledsctl and ledsctl.exe refuse alike, before any device
// or file is touched: an option the command does not use, alone or beside
// another that leaves it unused. Each message is followed by "Try 'ledsctl
// --help'.".

#include <string>
#include <vector>

struct UsageCase {
    std::vector<std::string> Arguments;
    std::string Message;
};

inline const std::vector<UsageCase> kUnusedOptionCases = {
    {{"list", "--device", "/dev/hidraw0"}, "--device is for set, clear, fill, read, play, text, image and identify"},
    {{"list", "--timeout", "5"}, "--timeout is for read only"},
    {{"play", "f", "--timeout", "5"}, "--timeout is for read only"},
    {{"read", "--clear-on-exit"}, "--clear-on-exit is for play, text and image"},
    {{"text", "hi", "--interval", "5"}, "--interval is for play and image"},
    {{"identify", "--device", "d", "--rotate", "90"}, "--rotate is for set, clear, fill, read, play, text and image"},
    {{"identify", "--device", "d", "--loop"}, "--loop is for play, text and image"},
    {{"identify", "--device", "d", "--clear-on-exit"}, "--clear-on-exit is for play, text and image"},
    {{"fill", "--all"}, "--all is for list only"},
    // --frames prints the frames and shows them nowhere.
    {{"text", "hi", "--frames", "--loop"}, "--loop repeats nothing with --frames: it prints each frame once"},
    {{"image", "p.pbm", "--loop=3", "--frames"}, "--loop repeats nothing with --frames: it prints each frame once"},
    {{"text", "hi", "--frames", "--device", "/dev/hidraw0"}, "--device reaches no matrix with --frames"},
    {{"image", "p.pbm", "--wait", "5", "--frames"}, "--wait waits for no matrix with --frames"},
    {{"text", "hi", "--clear-on-exit", "--frames"}, "--clear-on-exit shows nothing with --frames"},
};
