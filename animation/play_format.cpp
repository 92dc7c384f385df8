#include "animation/play_format.h"

#include "device/row_value.h"
#include "animation/whole_number.h"

namespace animation {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && Blank(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !Blank(text[i]))
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// "@MS": a whole number of milliseconds from 1 to kMaxHold.
std::optional<std::chrono::milliseconds> Hold(std::string_view word)
{
    const auto value = WholeNumber(word.substr(1), 1, kMaxHold.count());
    if (!value)
        return std::nullopt;
    return std::chrono::milliseconds(*value);
}

} // namespace

LineResult ParseFrameLine(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (const auto hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
    std::vector<std::string_view> words = Words(line);
    if (words.empty())
        return NoFrame{};

    Frame frame;
    if (words.back().front() == '@') {
        const auto hold = Hold(words.back());
        if (!hold)
            return LineFault{Quoted(words.back()) + " is not @ and a whole number of milliseconds from 1 to " +
                             std::to_string(kMaxHold.count())};
        frame.Hold = hold;
        words.pop_back();
    }
    auto rows = ParseRowWords(words);
    if (auto* fault = std::get_if<RowsFault>(&rows))
        return LineFault{fault->WrongCount
                             ? std::to_string(fault->Count) + " row values, not 8 (or one of 16 hex digits)"
                             : std::move(fault->Message)};
    frame.Rows = std::get<MatrixRows>(rows);
    return frame;
}

std::variant<MatrixRows, RowsFault> ParseRowWords(const std::vector<std::string_view>& words)
{
    MatrixRows rows{};
    if (words.size() == 1) {
        const std::string_view word = words[0];
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto value = word.size() == 16 ? device::ParseRowValue(word.substr(2 * r, 2)) : std::nullopt;
            if (!value)
                return RowsFault{Quoted(word) + " is not 16 hex digits"};
            rows[r] = *value;
        }
        return rows;
    }
    if (words.size() != rows.size())
        return RowsFault{{}, true, words.size()};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto value = device::ParseRowValue(words[r]);
        if (!value)
            return RowsFault{"row " + std::to_string(r) + " value " + Quoted(words[r]) +
                             " is not one or two hex digits"};
        rows[r] = *value;
    }
    return rows;
}

std::variant<NoFrame, Frame, FrameError> ParseNumberedLine(const NumberedLine& line)
{
    if (line.TooLong)
        return FrameError{line.Number, "longer than " + std::to_string(kMaxLineLength) + " characters"};
    LineResult parsed = ParseFrameLine(line.Text);
    if (auto* fault = std::get_if<LineFault>(&parsed))
        return FrameError{line.Number, std::move(fault->Message)};
    if (auto* frame = std::get_if<Frame>(&parsed))
        return *frame;
    return NoFrame{};
}

std::variant<std::vector<Frame>, FrameError> ParseFrames(std::string_view text)
{
    LineSplitter lines;
    lines.Add(text);
    std::vector<Frame> frames;
    while (auto line = lines.Next(true)) {
        auto parsed = ParseNumberedLine(*line);
        if (auto* error = std::get_if<FrameError>(&parsed))
            return *error;
        if (auto* frame = std::get_if<Frame>(&parsed))
            frames.push_back(*frame);
    }
    return frames;
}

std::string Describe(const FrameError& error) { return "line " + std::to_string(error.Line) + ": " + error.Message; }

std::string FrameLine(const Frame& frame)
{
    std::string line;
    for (std::size_t r = 0; r < 8; ++r)
        line += (r ? " " : "") + device::RowText(frame.Rows[r]);
    if (frame.Hold)
        line += " @" + std::to_string(frame.Hold->count());
    return line;
}

void LineSplitter::Add(std::string_view bytes)
{
    pending_.erase(0, start_); // what was handed out, now that a copy is made anyway
    start_ = 0;
    pending_.append(bytes);
}

bool LineSplitter::HasLine() const { return pending_.find('\n', start_) != std::string::npos; }

std::optional<NumberedLine> LineSplitter::Next(bool endOfInput)
{
    const std::string_view rest = std::string_view(pending_).substr(start_);
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) {
        if (rest.size() > kMaxLineLength) {
            pending_.clear();
            start_ = 0;
            // The rest of that line is never read: the caller stops at the refusal.
            return NumberedLine{++lines_, {}, true};
        }
        if (!endOfInput || rest.empty())
            return std::nullopt;
        NumberedLine last{++lines_, std::string(rest), false};
        start_ = pending_.size();
        return last;
    }
    start_ += end + 1;
    if (end > kMaxLineLength)
        return NumberedLine{++lines_, {}, true};
    return NumberedLine{++lines_, std::string(rest.substr(0, end)), false};
}

} // namespace animation
