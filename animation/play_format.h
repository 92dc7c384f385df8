#pragma once

#include "animation/frame.h"
#include "animation/limits.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace animation {

// The play format, one frame per line: eight row values of one or two hex
// digits separated by blanks ("18 3C 7E FF FF 7E 3C 18") or one word of 16
// hex digits, two per row ("183C7EFFFF7E3C18"), top row first; optionally
// followed by "@MS", how many milliseconds the frame stays. A '#' starts a
// comment that runs to the end of the line; blank lines carry no frame.

// A line that holds no frame: blank, or a comment only.
struct NoFrame {};

// Why a line is refused, without its number ("7 row values, not 8 ...").
struct LineFault {
    std::string Message;
};

using LineResult = std::variant<NoFrame, Frame, LineFault>;

// Why words are no pattern. WrongCount says there were neither 8 nor 1 of
// them (Count), which each caller words its own way.
struct RowsFault {
    std::string Message;
    bool WrongCount = false;
    std::size_t Count = 0;
};

// The rows as the play format and `set` write them: eight values of one or
// two hex digits, or one word of 16 hex digits, two per row.
std::variant<MatrixRows, RowsFault> ParseRowWords(std::span<const std::string_view> words);

// Reads one line, without its line break (a trailing carriage return is
// taken as part of the break).
LineResult ParseFrameLine(std::string_view line);

// A refused line of a whole text, with its number (1 for the first).
struct FrameError {
    int Line = 0;
    std::string Message;
};

// Every frame of `text`, or the first refused line.
std::variant<std::vector<Frame>, FrameError> ParseFrames(std::string_view text);

// "line 3: ..." as the messages print a FrameError.
std::string Describe(const FrameError& error);

// The line that ParseFrameLine reads back as `frame`: eight values of two
// upper-case digits, and " @MS" when the frame has a hold.
std::string FrameLine(const Frame& frame);

// The whole text that ParseFrames reads back as `frames`: a FrameLine and
// a line feed for each frame, in UTF-8 (ASCII, in fact).
std::string WriteFrames(const std::vector<Frame>& frames);

// One line of a text, numbered from 1.
struct NumberedLine {
    int Number = 0;
    std::string Text;     // without its break (LF or CR LF), nor the first line's byte-order mark
    bool TooLong = false; // longer than kMaxLineLength: Text is empty
};

// Cuts a text that arrives in pieces (a pipe, a file read in chunks) into
// lines. A UTF-8 byte-order mark at the start of the text is skipped.
class LineSplitter {
public:
    void Add(std::string_view bytes);

    // The next whole line, or nothing until more arrives. At the end of the
    // input, a last line without a line break is whole too.
    std::optional<NumberedLine> Next(bool endOfInput);

    // True when a whole line is waiting.
    bool HasLine() const;

private:
    std::string pending_;
    std::size_t start_ = 0; // where the next line begins in pending_
    int lines_ = 0;
    bool markSkipped_ = false; // the text's start was looked at for a byte-order mark
};

// ParseFrameLine over a numbered line, with the line number on a refusal.
std::variant<NoFrame, Frame, FrameError> ParseNumberedLine(const NumberedLine& line);

} // namespace animation
