/*
 * Converts frames to and from text: 16-digit hex words, C array source, and a form of brace blocks
 * with a line of colours for a row, which is read but not written. C source passes through Tokens
 * and Arrays before ReadCArrays decides which array holds frames and which holds times. Two bit
 * orders meet here: a hex word keeps a row's bits as MatrixRows has them, while byte rows in C are
 * mirrored on the way in and out. A reader returns either its frames or a message saying what
 * stopped it, never part of the frames.
 */
#include "animation/editor_formats.h"

#include "device/row_value.h"
#include "animation/limits.h"

#include <cstdio>
#include <optional>

namespace animation {

namespace {

using Refusal = std::string;

// Newlines are not trimmed, as the callers split at them; the carriage return is, so text with
// CRLF line ends reads the same. The result points into `text`.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Cut at 40 characters so that a long line does not flood the message.
std::string Shown(std::string_view text)
{
    return "\"" + std::string(text.substr(0, 40)) + (text.size() > 40 ? "...\"" : "\"");
}

std::optional<std::uint64_t> HexNumber(std::string_view digits)
{
    // 16 digits fill 64 bits, so the shift below loses nothing.
    if (digits.empty() || digits.size() > 16)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int digit = device::HexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | static_cast<unsigned>(digit);
    }
    return value;
}

// Row 0 is the lowest byte, so the last two digits of a written word are row 0: a word ending in
// 01 sets bit 0 of it.
MatrixRows RowsOfWord(std::uint64_t word)
{
    MatrixRows rows{};
    for (int r = 0; r < 8; ++r)
        rows[static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(word >> (8 * r));
    return rows;
}

std::uint64_t WordOfRows(const MatrixRows& rows)
{
    std::uint64_t word = 0;
    // From row 7 down, so that row 0 ends in the lowest byte, as RowsOfWord expects.
    for (int r = 7; r >= 0; --r)
        word = word << 8 | rows[static_cast<std::size_t>(r)];
    return word;
}

// A row with the leftmost LED in the most significant bit, and back.
std::uint8_t Mirrored(std::uint8_t row)
{
    std::uint8_t mirrored = 0;
    // Bit c goes to bit 7 - c: 0x06 becomes 0x60. Mirroring twice gives the row back, so reading
    // and writing share this.
    for (int c = 0; c < 8; ++c)
        if ((row >> c) & 1)
            mirrored |= static_cast<std::uint8_t>(0x80 >> c);
    return mirrored;
}

std::string Hex16(std::uint64_t word)
{
    // 16 digits and the terminator. The zero padding matters: ReadHexWords refuses a word of
    // another length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(word));
    return text;
}

// C source as the arrays need it: identifiers and numbers, punctuation,
// with comments and preprocessor lines left out.
struct Token {
    // A view into the source, which has to outlive the token.
    std::string_view Text;
    bool Word = false; // an identifier or a number
};

std::vector<Token> Tokens(std::string_view text)
{
    std::vector<Token> tokens;
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '#' && lineStart) {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (text.substr(i, 2) == "//") {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (text.substr(i, 2) == "/*") {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 2;
        } else {
            // A # further along the line becomes a token of its own, not a directive.
            lineStart = false;
            const auto word = [](char w) {
                return (w >= '0' && w <= '9') || (w >= 'a' && w <= 'z') || (w >= 'A' && w <= 'Z') || w == '_';
            };
            // Punctuation is one character a token, while letters, digits and underscores run on:
            // `a[]={0x1F}` gives a, [, ], =, {, 0x1F and }.
            std::size_t end = i + 1;
            if (word(c))
                while (end < text.size() && word(text[end]))
                    ++end;
            tokens.push_back({text.substr(i, end - i), word(c)});
            i = end;
        }
    }
    return tokens;
}

// An integer literal: 0x..., 0b..., or decimal, with any u and l suffix.
std::optional<std::uint64_t> Literal(std::string_view text)
{
    // No suffix letter is a hex digit, so stripping before the base is known cuts no digit off.
    while (!text.empty() && (text.back() == 'u' || text.back() == 'U' || text.back() == 'l' || text.back() == 'L'))
        text.remove_suffix(1);
    int base = 10;
    // More than two characters are needed, so a bare 0x stays decimal and is refused at its x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        base = 16, text.remove_prefix(2);
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B'))
        base = 2, text.remove_prefix(2);
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = device::HexDigitValue(c);
        // Tests before multiplying, as value * base + digit could wrap: after 1844674407370955161
        // a decimal 5 still fits 64 bits and a 6 does not.
        if (digit < 0 || digit >= base ||
            value > (~std::uint64_t{0} - static_cast<unsigned>(digit)) / static_cast<unsigned>(base))
            return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    return value;
}

struct CArray {
    std::string Name;
    bool Wide = false;                              // its type is 64 bits wide
    // A flat array puts its values into a single group; in a nested one, each inner pair of braces
    // opens its own.
    std::vector<std::vector<std::uint64_t>> Groups; // the values, in braces of their own where nested
    bool Nested = false;
};

// Every array with an initializer, in order; or why the text is no C.
std::variant<std::vector<CArray>, std::string> Arrays(std::string_view text)
{
    const std::vector<Token> tokens = Tokens(text);
    std::vector<CArray> arrays;
    std::size_t i = 0;
    while (i < tokens.size()) {
        // A declaration up to its '=' or ';'.
        CArray array;
        bool isArray = false;
        std::size_t start = i;
        while (i < tokens.size() && tokens[i].Text != "=" && tokens[i].Text != ";") {
            // The name is the word before the first bracket; isArray keeps a later one, as in
            // `frames[][8]`, from being considered.
            if (tokens[i].Text == "[" && !isArray && i > start && tokens[i - 1].Word) {
                isArray = true;
                array.Name = std::string(tokens[i - 1].Text);
            }
            // `long` counts when it comes twice in a row, since alone it may be 32 bits.
            if (tokens[i].Text == "uint64_t" || tokens[i].Text == "int64_t" ||
                (tokens[i].Text == "long" && i > start && tokens[i - 1].Text == "long"))
                array.Wide = true;
            ++i;
        }
        if (i == tokens.size())
            break;
        // The ';' left behind by the previous array also ends up here and is stepped over.
        if (tokens[i].Text == ";" || !isArray) {
            // Skip what is no array: to the end of the statement.
            while (i < tokens.size() && tokens[i].Text != ";")
                ++i;
            ++i;
            continue;
        }
        ++i; // '='
        if (i >= tokens.size() || tokens[i].Text != "{")
            return Refusal("the array " + array.Name + " has no braces");
        // Depth 1 is the array itself and depth 2 one frame within it. On the closing brace the
        // loop stops with depth 0, which the test after it tells from running out of tokens.
        int depth = 0;
        for (; i < tokens.size(); ++i) {
            const std::string_view t = tokens[i].Text;
            if (t == "{") {
                if (++depth > 2)
                    return Refusal("the array " + array.Name + " is nested deeper than frames of rows");
                if (depth == 2) {
                    array.Nested = true;
                    array.Groups.emplace_back();
                }
            } else if (t == "}") {
                if (--depth == 0)
                    break;
            } else if (t == ",") {
            } else if (tokens[i].Word) {
                const auto value = Literal(t);
                if (!value)
                    return Refusal("the array " + array.Name + " holds " + Shown(t) + ", not a number");
                if (depth == 1) {
                    // Once an inner brace was seen, a value outside such braces gets a group of
                    // its own, so ReadCArrays, taking the array for frames, finds 1 row instead of
                    // 8 and refuses.
                    if (array.Groups.empty() || array.Nested)
                        array.Groups.emplace_back();
                    array.Groups.back().push_back(*value);
                } else {
                    array.Groups.back().push_back(*value);
                }
                if (array.Groups.size() > static_cast<std::size_t>(kMaxImageFrames) * 8)
                    return Refusal("the array " + array.Name + " holds more than " + std::to_string(kMaxImageFrames) +
                                   " frames");
            } else {
                // Signs land here, so a negative number is refused.
                return Refusal("the array " + array.Name + " holds " + Shown(t) + ", not a number");
            }
        }
        if (depth != 0)
            return Refusal("the array " + array.Name + " does not end");
        ++i;
        arrays.push_back(std::move(array));
    }
    return arrays;
}

} // namespace

std::variant<std::vector<Frame>, std::string> ReadHexWords(std::string_view text)
{
    std::vector<Frame> frames;
    std::size_t start = 0;
    int number = 0;
    while (start <= text.size()) {
        // A bar separates words just as a newline does; blank pieces are skipped and not counted
        // in the message's word number.
        std::size_t end = text.find_first_of("|\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view word = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (word.empty())
            continue;
        ++number;
        if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
            word.remove_prefix(2);
        const auto value = word.size() == 16 ? HexNumber(word) : std::nullopt;
        if (!value)
            return Refusal("word " + std::to_string(number) + ": " + Shown(word) + " is not 16 hex digits");
        if (frames.size() == static_cast<std::size_t>(kMaxImageFrames))
            return Refusal("more than " + std::to_string(kMaxImageFrames) + " frames");
        frames.push_back({RowsOfWord(*value), std::nullopt});
    }
    if (frames.empty())
        return Refusal("it holds no word");
    return frames;
}

std::string WriteHexWords(const std::vector<Frame>& frames)
{
    std::string text;
    // Holds are not written; this form has no place for them.
    for (const Frame& frame : frames)
        text += Hex16(WordOfRows(frame.Rows)) + "\n";
    return text;
}

std::variant<std::vector<Frame>, std::string> ReadCArrays(std::string_view text)
{
    auto parsed = Arrays(text);
    if (const auto* refusal = std::get_if<std::string>(&parsed))
        return *refusal;
    const auto& arrays = std::get<std::vector<CArray>>(parsed);
    std::vector<Frame> frames;
    std::size_t at = 0;
    // Stops at the first array that gives frames, with `at` already moved past it, so the second
    // loop looks at later arrays only. A flat array that is not wide is passed over.
    for (; at < arrays.size() && frames.empty(); ++at) {
        const CArray& array = arrays[at];
        // Nested is tested first, so 64-bit values in inner braces are read as rows, too.
        if (array.Nested) {
            for (const auto& group : array.Groups) {
                if (group.size() != 8)
                    return Refusal("the array " + array.Name + " has a frame of " + std::to_string(group.size()) +
                                   " rows, not 8");
                Frame frame;
                for (std::size_t r = 0; r < 8; ++r) {
                    if (group[r] > 0xFF)
                        return Refusal("the array " + array.Name + " has a row wider than 8 LEDs");
                    frame.Rows[r] = Mirrored(static_cast<std::uint8_t>(group[r]));
                }
                frames.push_back(frame);
            }
        } else if (array.Wide && !array.Groups.empty()) {
            for (std::uint64_t word : array.Groups.front())
                frames.push_back({RowsOfWord(word), std::nullopt});
        }
    }
    if (frames.empty())
        return Refusal("it holds no array of frames (uint64_t words, or uint8_t rows in braces of 8)");
    if (frames.size() > static_cast<std::size_t>(kMaxImageFrames))
        return Refusal("more than " + std::to_string(kMaxImageFrames) + " frames");
    for (; at < arrays.size(); ++at) {
        const CArray& array = arrays[at];
        // Times come from the first later flat array with as many values as there are frames: with
        // 3 frames, {100, 0, 250} leaves the second without a hold.
        if (array.Nested || array.Groups.empty() || array.Groups.front().size() != frames.size())
            continue;
        for (std::size_t k = 0; k < frames.size(); ++k) {
            const std::uint64_t ms = array.Groups.front()[k];
            if (ms > static_cast<std::uint64_t>(kMaxHold.count()))
                return Refusal("the array " + array.Name + " holds a frame time longer than " +
                               std::to_string(kMaxHold.count()) + " ms");
            if (ms != 0)
                frames[k].Hold = std::chrono::milliseconds(ms);
        }
        break;
    }
    return frames;
}

// The output has the shape ReadCArrays looks for: the uint64_t type marks words, inner braces mark
// rows, and the times follow in a flat array with one value a frame.
std::string WriteCArrays(const std::vector<Frame>& frames, CArrayForm form)
{
    std::string text = "#include <stdint.h>\n\n";
    if (form == CArrayForm::Words) {
        text += "// " + std::to_string(frames.size()) +
                " frames of an 8x8 LED matrix: byte r of a word is row r from the top, bit c of it column c from "
                "the left.\nconst uint64_t frames[] = {\n";
        for (const Frame& frame : frames)
            text += "    0x" + Hex16(WordOfRows(frame.Rows)) + ",\n";
    } else {
        text += "// " + std::to_string(frames.size()) +
                " frames of an 8x8 LED matrix: rows from the top, the most significant bit the leftmost LED.\n"
                "const uint8_t frames[][8] = {\n";
        for (const Frame& frame : frames) {
            text += "    {";
            for (std::size_t r = 0; r < 8; ++r) {
                text += r == 0 ? " 0b" : ", 0b";
                // A row of 0x01 becomes 0x80 and is written as 0b10000000, so the digits read like
                // the LEDs from the left.
                const std::uint8_t row = Mirrored(frame.Rows[r]);
                for (int bit = 7; bit >= 0; --bit)
                    text += ((row >> bit) & 1) ? '1' : '0';
            }
            text += " },\n";
        }
    }
    text += "};\n";
    bool held = false;
    for (const Frame& frame : frames)
        held = held || frame.Hold.has_value();
    if (held) {
        text += "// How long each frame stays, in milliseconds; 0 for the player's default.\n"
                "const uint32_t frames_hold_ms[] = {";
        // Twelve values a line; a frame without a hold writes 0, which ReadCArrays turns back into
        // none.
        for (std::size_t k = 0; k < frames.size(); ++k)
            text += (k % 12 == 0 ? "\n    " : " ") + std::to_string(frames[k].Hold ? frames[k].Hold->count() : 0) + ",";
        text += "\n};\n";
    }
    return text;
}

std::variant<std::vector<Frame>, std::string> ReadLedsText(std::string_view text)
{
    std::vector<Frame> frames;
    bool inAnim = false;
    bool inBlock = false;
    int rows = 0;
    int lineNumber = 0;
    Frame frame;
    auto refuse = [&](const std::string& why) { return Refusal("line " + std::to_string(lineNumber) + ": " + why); };
    std::size_t start = 0;
    bool header = false;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty())
            continue;
        if (line.front() == '{') {
            if (inBlock)
                return refuse("a block inside a block");
            inBlock = true;
            // The name must follow the brace directly; blocks other than anim are passed over up
            // to their closing line.
            inAnim = line.substr(1) == "anim";
            if (!header && line.substr(1) != "header")
                return refuse("no {header block first");
            header = true;
            rows = 0;
            frame = {};
            continue;
        }
        if (line == "}") {
            if (!inBlock)
                return refuse("a } without its block");
            if (inAnim) {
                if (rows != 8)
                    return refuse("a frame of " + std::to_string(rows) + " rows, not 8");
                if (frames.size() == static_cast<std::size_t>(kMaxImageFrames))
                    return refuse("more than " + std::to_string(kMaxImageFrames) + " frames");
                frames.push_back(frame);
            }
            inBlock = inAnim = false;
            continue;
        }
        if (!inAnim)
            continue; // the header's and other blocks' keys
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return refuse(Shown(line) + " is no key:value line");
        const std::string_view key = Trimmed(line.substr(0, colon));
        const std::string_view value = Trimmed(line.substr(colon + 1));
        // Width and height are checked where given but not demanded; the count of 8 rows at the
        // closing brace is what a frame must meet.
        if ((key == "w" || key == "h") && value != "8")
            return refuse("a frame " + std::string(key == "w" ? "width" : "height") + " of " + Shown(value) +
                          "; only 8x8 frames are read");
        if (key != "r")
            continue;
        if (rows == 8)
            return refuse("more than 8 rows in a frame");
        // Blanks and commas are dropped before counting, so 48 digits, 8 times 6, are demanded
        // however they are grouped.
        std::string digits;
        for (char c : value)
            if (c != ' ' && c != '\t' && c != ',')
                digits += c;
        if (digits.size() != 48)
            return refuse("a row of " + Shown(value) + ", not 8 values of 6 hex digits");
        for (int column = 0; column < 8; ++column) {
            const auto colour = HexNumber(std::string_view(digits).substr(column * 6, 6));
            if (!colour)
                return refuse("a row of " + Shown(value) + ", not 8 values of 6 hex digits");
            // Colour is reduced to on or off: 000000 stays dark, while 0000FF and 010000 both
            // light the LED.
            if (*colour != 0)
                Light(frame.Rows, rows, column);
        }
        ++rows;
    }
    // A frame is added at its closing line, so without one the text is refused rather than its
    // last frame silently dropped.
    if (inBlock)
        return Refusal("truncated: the last block does not end");
    if (frames.empty())
        return Refusal("it holds no {anim frame");
    return frames;
}

} // namespace animation
