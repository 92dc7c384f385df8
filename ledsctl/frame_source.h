#pragma once

#include "animation/play_format.h"
#include "ledsctl/standard_input.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ledsctl {

// Where a play takes its frames from, one at a time.
class FrameSource {
public:
    enum class Next { Frame, Waiting, End, Refused };

    virtual ~FrameSource() = default;

    // The next frame, if there is one now.
    virtual Next Take(animation::Frame& frame) = 0;

    // After Waiting: turns the loop until Take may have more, `done` holds
    // or `wait` has passed.
    virtual void Await(const std::function<bool()>& done, std::chrono::milliseconds wait) = 0;

    // True when frames are shown as they arrive rather than on a schedule
    // set at the start.
    virtual bool Live() const = 0;

    // After Refused: why ("line 4: ...").
    virtual std::string Refusal() const = 0;

    // True when another frame (or a line that may be one) is there now:
    // a late frame gives way to it, while the last one is shown even late.
    virtual bool MoreWaiting() const = 0;
};

// Frames known before the play starts, shown `rounds` times (forever
// without it).
class FrameList : public FrameSource {
public:
    FrameList(std::vector<animation::Frame> frames, std::optional<int> rounds);

    Next Take(animation::Frame& frame) override;
    void Await(const std::function<bool()>&, std::chrono::milliseconds) override {}
    bool Live() const override { return false; }
    std::string Refusal() const override { return {}; }
    bool MoreWaiting() const override;

private:
    std::vector<animation::Frame> frames_;
    std::optional<int> rounds_;
    std::size_t next_ = 0;
    int round_ = 0;
};

// Frames read from standard input line by line as they arrive; the end of
// the input ends them, a bad line refuses the rest, and an input that ends
// without a frame, or cannot be read, is refused as a file would be.
class FrameStream : public FrameSource {
public:
    explicit FrameStream(StandardInput& input) : input_(input) {}

    Next Take(animation::Frame& frame) override;
    void Await(const std::function<bool()>& done, std::chrono::milliseconds wait) override;
    bool Live() const override { return true; }
    std::string Refusal() const override { return refusal_; }
    bool MoreWaiting() const override { return lines_.HasLine(); }

private:
    StandardInput& input_;
    animation::LineSplitter lines_;
    bool ended_ = false;
    bool anyFrame_ = false;
    std::string refusal_;
};

} // namespace ledsctl
