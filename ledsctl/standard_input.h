#pragma once

#include "loops/runnable_event_loop.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace ledsctl {

// Standard input as a play reads it: waited for through the program's loop,
// so that the matrices' notices and a stop are served while it is silent,
// and read only when reading cannot block.
class StandardInput {
public:
    explicit StandardInput(loops::RunnableEventLoop& loop);
    ~StandardInput();
    StandardInput(const StandardInput&) = delete;
    StandardInput& operator=(const StandardInput&) = delete;

    // Turns the loop until input can be read, `done` holds or `wait` has
    // passed; true when input (or its end) can be read.
    bool AwaitInput(const std::function<bool()>& done, std::chrono::milliseconds wait);

    enum class Read { Some, Ended, Failed };
    // Appends what has arrived, after AwaitInput returned true; after
    // Failed, `why` holds the system's reason ("Is a directory").
    Read ReadArrived(std::string& into, std::string& why);

private:
    struct Platform;
    loops::RunnableEventLoop& loop_;
    std::unique_ptr<Platform> platform_;
};

} // namespace ledsctl
