/*
 * Hands a play its frames one at a time, from a list held in memory or from standard input. For
 * the stream, Take parses only what has already arrived and answers Waiting when the lines run
 * out; Await then waits for input and feeds the splitter, so a caller alternates the two. A
 * refusal is kept, and later calls of Take repeat it.
 */
#include "ledsctl/frame_source.h"

namespace ledsctl {

FrameList::FrameList(std::vector<animation::Frame> frames, std::optional<int> rounds)
    : frames_(std::move(frames)), rounds_(rounds)
{
}

FrameSource::Next FrameList::Take(animation::Frame& frame)
{
    if (frames_.empty())
        return Next::End;
    // The wrap waits for the Take after a round's last frame, so round_ counts finished rounds: 2
    // frames with 2 rounds give four frames, and the fifth Take raises round_ to 2 and ends.
    if (next_ == frames_.size()) {
        next_ = 0;
        ++round_;
    }
    if (rounds_ && round_ >= *rounds_)
        return Next::End;
    frame = frames_[next_++];
    return Next::Frame;
}

bool FrameList::MoreWaiting() const
{
    if (next_ < frames_.size())
        return true;
    // This round is used up but not yet counted in round_, hence the + 1.
    return !frames_.empty() && (!rounds_ || round_ + 1 < *rounds_);
}

FrameSource::Next FrameStream::Take(animation::Frame& frame)
{
    if (!refusal_.empty())
        return Next::Refused;
    while (auto line = lines_.Next(ended_)) {
        auto parsed = animation::ParseNumberedLine(*line);
        if (auto* error = std::get_if<animation::FrameError>(&parsed)) {
            refusal_ = animation::Describe(*error);
            return Next::Refused;
        }
        if (auto* taken = std::get_if<animation::Frame>(&parsed)) {
            frame = *taken;
            anyFrame_ = true;
            return Next::Frame;
        }
    }
    if (!ended_)
        return Next::Waiting;
    // As a file without a frame is refused: a producer that failed and
    // wrote nothing must not read as a play done.
    if (!anyFrame_) {
        refusal_ = "standard input: holds no frame";
        return Next::Refused;
    }
    return Next::End;
}

void FrameStream::Await(const std::function<bool()>& done, std::chrono::milliseconds wait)
{
    if (ended_ || !input_.AwaitInput(done, wait))
        return;
    std::string arrived;
    std::string why;
    switch (input_.ReadArrived(arrived, why)) {
    case StandardInput::Read::Some:
        break;
    case StandardInput::Read::Ended:
        ended_ = true;
        break;
    case StandardInput::Read::Failed:
        refusal_ = "standard input: " + why;
        break;
    }
    lines_.Add(arrived);
}

} // namespace ledsctl
