#include "animation/play_format.h"

#include "device/row_value.h"
#include "animation/whole_number.h"

#include <algorithm>
#include <array>

namespace animation {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

// The words of a line, as many as a frame can have kept and all counted.
struct LineWords {
    static constexpr std::size_t kKept = 10; // eight rows and a hold, and one more to tell too many
    std::array<std::string_view, kKept> Kept;
    std::size_t Count = 0;
    std::string_view Last;

    std::span<const std::string_view> Rows() const { return {Kept.data(), std::min(Count, kKept)}; }
};

LineWords Words(std::string_view text)
{
    LineWords words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && Blank(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !Blank(text[i]))
            ++i;
        if (i > start) {
            const std::string_view word(text.data() + start, i - start);
            if (words.Count < LineWords::kKept)
                words.Kept[words.Count] = word;
            words.Last = word;
            ++words.Count;
        }
    }
    return words;
}

// The length of the UTF-8 sequence of a printable character at `at`, or 0:
// a control character (C0, DEL, C1), or a byte of no well-formed sequence.
std::size_t PrintableLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return lead >= 0x20 && lead != 0x7F ? 1 : 0;
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size())
        return 0;
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code < 0xA0 || code == 0xFEFF)
        return 0;
    return length;
}

// A word of a line as a message quotes it: whole, with a byte that prints
// as nothing (or stops the message, as a NUL does) written \xNN.
std::string Quoted(std::string_view text)
{
    std::string quoted = "\"";
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t length = PrintableLength(text, i); length > 0) {
            quoted.append(text.substr(i, length));
            i += length;
            continue;
        }
        constexpr char kHex[] = "0123456789ABCDEF";
        const auto byte = static_cast<unsigned char>(text[i++]);
        quoted += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    }
    return quoted + "\"";
}

// What every text may begin with, and is no part of its first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where the next line of `rest` ends: the length of its text and what it
// takes of `rest` with its break (LF, or CR LF: the CR is the break's, not
// the line's); nothing until a break comes, unless the input ended. A line
// longer than kMaxLineLength is cut short, so that the caller need not hold
// it: the reader stops at its refusal anyway.
struct Cut {
    std::size_t Length = 0;
    std::size_t Taken = 0;
    bool TooLong = false;
};

std::optional<Cut> CutLine(std::string_view rest, bool endOfInput)
{
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    // A CR that came without its LF yet may be the break's too.
    const std::size_t length = line.size() - (line.ends_with('\r') ? 1 : 0);
    if (end == std::string_view::npos) {
        if (length > kMaxLineLength)
            return Cut{0, rest.size(), true};
        if (!endOfInput || rest.empty())
            return std::nullopt;
        return Cut{length, rest.size(), false};
    }
    return Cut{length, end + 1, length > kMaxLineLength};
}

// "@MS": a whole number of milliseconds from 1 to kMaxHold.
std::optional<std::chrono::milliseconds> Hold(std::string_view word)
{
    const auto value = WholeNumber(word.substr(1), 1, kMaxHold.count());
    if (!value)
        return std::nullopt;
    return std::chrono::milliseconds(*value);
}

// A frame's line: eight values of two upper-case digits, " @MS" with a hold.
void AppendLine(const Frame& frame, std::string& text)
{
    for (std::size_t r = 0; r < frame.Rows.size(); ++r) {
        if (r)
            text += ' ';
        text += device::RowText(frame.Rows[r]);
    }
    if (frame.Hold) {
        text += " @";
        text += std::to_string(frame.Hold->count());
    }
}

// The rows that `words` give, into `rows`, or why there are none: the one
// rule of ParseRowWords, without a variant to build for every good line.
std::optional<RowsFault> RowsOf(std::span<const std::string_view> words, MatrixRows& rows)
{
    if (words.size() == 1) {
        const std::string_view word = words[0];
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto value = word.size() == 16 ? device::ParseRowValue(word.substr(2 * r, 2)) : std::nullopt;
            if (!value)
                return RowsFault{Quoted(word) + " is not 16 hex digits"};
            rows[r] = *value;
        }
        return std::nullopt;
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
    return std::nullopt;
}

enum class LineKind { Empty, Frame, Fault };

// ParseFrameLine's rule, into a frame or a fault that the caller keeps, so
// that a file's reader builds no variant for every good line.
LineKind ReadLine(std::string_view line, Frame& frame, std::string& fault)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (const auto hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
    LineWords words = Words(line);
    if (words.Count == 0)
        return LineKind::Empty;

    frame.Hold.reset();
    if (words.Last.front() == '@') {
        const auto hold = Hold(words.Last);
        if (!hold) {
            fault = Quoted(words.Last) + " is not @ and a whole number of milliseconds from 1 to " +
                    std::to_string(kMaxHold.count());
            return LineKind::Fault;
        }
        frame.Hold = hold;
        --words.Count;
    }
    auto rows = words.Count > 8 ? std::optional(RowsFault{{}, true, words.Count}) : RowsOf(words.Rows(), frame.Rows);
    if (rows) {
        fault = rows->WrongCount ? std::to_string(rows->Count) + " row values, not 8 (or one of 16 hex digits)"
                                 : std::move(rows->Message);
        return LineKind::Fault;
    }
    return LineKind::Frame;
}

} // namespace

LineResult ParseFrameLine(std::string_view line)
{
    Frame frame;
    std::string fault;
    switch (ReadLine(line, frame, fault)) {
    case LineKind::Frame:
        return frame;
    case LineKind::Fault:
        return LineFault{std::move(fault)};
    case LineKind::Empty:
        break;
    }
    return NoFrame{};
}

std::variant<MatrixRows, RowsFault> ParseRowWords(std::span<const std::string_view> words)
{
    MatrixRows rows{};
    if (const auto fault = RowsOf(words, rows))
        return *fault;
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
    std::vector<Frame> frames;
    frames.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    // As LineSplitter cuts the lines, without a copy of any.
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    int number = 0;
    Frame frame;
    std::string fault;
    while (const auto cut = CutLine(text, true)) {
        ++number;
        if (cut->TooLong)
            return FrameError{number, "longer than " + std::to_string(kMaxLineLength) + " characters"};
        const LineKind kind = ReadLine(text.substr(0, cut->Length), frame, fault);
        text.remove_prefix(cut->Taken);
        if (kind == LineKind::Fault)
            return FrameError{number, std::move(fault)};
        if (kind == LineKind::Frame)
            frames.push_back(frame);
    }
    return frames;
}

std::string Describe(const FrameError& error) { return "line " + std::to_string(error.Line) + ": " + error.Message; }

std::string FrameLine(const Frame& frame)
{
    std::string line;
    AppendLine(frame, line);
    return line;
}

std::string WriteFrames(const std::vector<Frame>& frames)
{
    std::string text;
    text.reserve(frames.size() * 32);
    for (const Frame& frame : frames) {
        AppendLine(frame, text);
        text += '\n';
    }
    return text;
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
    std::string_view rest = std::string_view(pending_).substr(start_);
    if (lines_ == 0 && !markSkipped_) {
        // Wait for all of a byte-order mark that may be coming.
        if (!endOfInput && rest.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(rest))
            return std::nullopt;
        markSkipped_ = true;
        if (rest.starts_with(kByteOrderMark)) {
            start_ += kByteOrderMark.size();
            rest.remove_prefix(kByteOrderMark.size());
        }
    }
    const auto cut = CutLine(rest, endOfInput);
    if (!cut)
        return std::nullopt;
    NumberedLine line{++lines_, cut->TooLong ? std::string() : std::string(rest.substr(0, cut->Length)), cut->TooLong};
    start_ += cut->Taken;
    if (cut->TooLong && cut->Taken == rest.size()) {
        pending_.clear();
        start_ = 0;
    }
    return line;
}

} // namespace animation
