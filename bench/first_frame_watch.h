#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// An X client that sees a program's first frame from outside, the same way
// for any program: it waits for a top-level window of the given title to
// be mapped, follows the window's damage, reads its picture after each,
// and once the picture has stayed the same for a while takes the moment it
// first showed that picture.
class FirstFrameWatch {
public:
    explicit FirstFrameWatch(const std::string& display);
    ~FirstFrameWatch();
    FirstFrameWatch(const FirstFrameWatch&) = delete;
    FirstFrameWatch& operator=(const FirstFrameWatch&) = delete;

    // Whether the display could be opened and has the damage extension.
    bool Ready() const { return display_ != nullptr && damageEvents_ >= 0; }

    // Called just before the program starts: forgets the windows seen so far.
    void Arm();

    // Returns when the settled picture first showed, or nothing if none
    // settled within `limit`. `onPicture` runs whenever the picture changes,
    // so the caller can note what it needs as of the settled one.
    std::optional<std::chrono::steady_clock::time_point> Wait(const std::string& title,
                                                              std::chrono::milliseconds settle,
                                                              std::chrono::milliseconds limit,
                                                              const std::function<void()>& onPicture = {});

private:
    struct _XDisplay* display_ = nullptr;
    int damageEvents_ = -1;
};
