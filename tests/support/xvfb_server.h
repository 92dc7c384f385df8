#pragma once

#include <string>
#include <sys/types.h>

// An X server of the caller's own: Xvfb on a free display, which it tells
// through -displayfd. Stopped when this goes, and when the caller dies.
class XvfbServer {
public:
    explicit XvfbServer(const std::string& screen = "1024x768x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when the server could not be started.
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};
