#pragma once

#include "loops/event_loop.h"

#include <memory>

namespace ledsctl {

// Ctrl+C and SIGTERM (on Windows Ctrl+C and Ctrl+Break) during a play: the
// first one is noted and wakes the loop, so the play ends after the frame
// being written; the program then cleans up and ends as the signal would
// have ended it. Only one may live at a time.
class StopRequest {
public:
    explicit StopRequest(loops::EventLoop& loop);
    ~StopRequest(); // the default handling again
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    // True once a stop was asked for.
    bool Requested() const;

    // Ends the process with the status the signal gives when unhandled.
    [[noreturn]] void EndAsSignalled();

private:
    struct Platform;
    std::unique_ptr<Platform> platform_;
};

} // namespace ledsctl
