// The play format: what a line gives, and each refusal with its line number.

#include "animation/play_format.h"

#include <doctest/doctest.h>

#include <algorithm>

using namespace animation;
using std::chrono::milliseconds;

namespace {

// The heart reads the same from top to bottom and from bottom to top, so it cannot show rows in
// reversed order.
const MatrixRows kHeart{0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18};
// Every row differs, so a swapped, reversed or lost row shows.
const MatrixRows kDiagonal{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};

} // namespace

TEST_CASE("a line gives its frame, its hold, or nothing")
{
    // Two kinds of nothing stand in this table: {} inside a Frame means the line sets no hold,
    // while {} in place of the Frame means the line has no frame at all. Blanks and tabs may
    // repeat, and a value may have one digit when the eight stand apart.
    const struct {
        const char* Line;
        std::optional<Frame> Expected; // nothing: a line without a frame
    } cases[] = {
        {"18 3C 7E FF FF 7E 3C 18", Frame{kHeart, {}}},
        {"183C7EFFFF7E3C18", Frame{kHeart, {}}},
        {"183c7effff7e3c18", Frame{kHeart, {}}},
        {"1 2 4 8 10 20 40 80", Frame{kDiagonal, {}}},
        {"\t 01  02 04\t08 10 20 40 80  ", Frame{kDiagonal, {}}},
        {"0102040810204080 @250", Frame{kDiagonal, milliseconds(250)}},
        {"01 02 04 08 10 20 40 80 @1", Frame{kDiagonal, milliseconds(1)}},
        {"01 02 04 08 10 20 40 80 @3600000", Frame{kDiagonal, milliseconds(3'600'000)}},
        {"0102040810204080 @40 # the diagonal", Frame{kDiagonal, milliseconds(40)}},
        {"0102040810204080#no blank needed", Frame{kDiagonal, {}}},
        {"0102040810204080\r", Frame{kDiagonal, {}}},
        {"", {}},
        {"   \t ", {}},
        {"# a comment", {}},
        {"   # an indented comment 01 02", {}},
        {"\r", {}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Line);
        const LineResult result = ParseFrameLine(c.Line);
        // A LineFault fails on either branch, so an unexpected refusal is not mistaken for a line
        // without a frame.
        if (c.Expected) {
            REQUIRE(std::holds_alternative<Frame>(result));
            CHECK(std::get<Frame>(result) == *c.Expected);
        } else {
            CHECK(std::holds_alternative<NoFrame>(result));
        }
    }
}

TEST_CASE("a bad line is refused with what is wrong with it")
{
    // Rows are numbered from 0, so the fifth value is row 4. A single word is judged as the 16
    // digit form, several as row values. Only the last word can be the hold and is taken off
    // before counting: "@100" alone leaves 0 values, and "@100 @200" leaves the digits and "@100",
    // which makes 2.
    const struct {
        const char* Line;
        const char* Message;
    } cases[] = {
        {"01 02 04 08 10 20 40", "7 row values, not 8 (or one of 16 hex digits)"},
        {"01 02 04 08 10 20 40 80 00", "9 row values, not 8 (or one of 16 hex digits)"},
        {"01 02 04 08 100 20 40 80", "row 4 value \"100\" is not one or two hex digits"},
        {"01 02 04 08 1g 20 40 80", "row 4 value \"1g\" is not one or two hex digits"},
        {"0x 02 04 08 10 20 40 80", "row 0 value \"0x\" is not one or two hex digits"},
        {"010204081020408", "\"010204081020408\" is not 16 hex digits"},
        {"0102040810204080ff", "\"0102040810204080ff\" is not 16 hex digits"},
        {"010204081020408g", "\"010204081020408g\" is not 16 hex digits"},
        {"0102040810204080 @", "\"@\" is not @ and a whole number of milliseconds from 1 to 3600000"},
        {"0102040810204080 @0", "\"@0\" is not @ and a whole number of milliseconds from 1 to 3600000"},
        {"0102040810204080 @3600001", "\"@3600001\" is not @ and a whole number of milliseconds from 1 to 3600000"},
        {"0102040810204080 @-5", "\"@-5\" is not @ and a whole number of milliseconds from 1 to 3600000"},
        {"0102040810204080 @1.5", "\"@1.5\" is not @ and a whole number of milliseconds from 1 to 3600000"},
        {"@100", "0 row values, not 8 (or one of 16 hex digits)"},
        {"0102040810204080 @100 @200", "2 row values, not 8 (or one of 16 hex digits)"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Line);
        const LineResult result = ParseFrameLine(c.Line);
        REQUIRE(std::holds_alternative<LineFault>(result));
        // The message has no line number, since ParseFrameLine sees one line alone; ParseFrames
        // supplies it.
        CHECK(std::get<LineFault>(result).Message == c.Message);
    }
}

TEST_CASE("a whole text: its frames in order, or the first bad line by number")
{
    // The comment and the empty line add no frames, the CR is not part of the hold, and the last
    // line counts without a break. The second frame's hold stays empty and is not carried over
    // from the 500 before it.
    const auto good = ParseFrames("# a heart that beats\n"
                                  "\n"
                                  "18 3C 7E FF FF 7E 3C 18 @500\r\n"
                                  "0102040810204080\n"
                                  "0102040810204080 @20"); // no line break at the end
    REQUIRE(std::holds_alternative<std::vector<Frame>>(good));
    CHECK(std::get<std::vector<Frame>>(good) ==
          std::vector<Frame>{{kHeart, milliseconds(500)}, {kDiagonal, {}}, {kDiagonal, milliseconds(20)}});

    const struct {
        std::string Text;
        int Line;
        // Well-formed UTF-8 that prints stays as it is, like the last letter of "café". In the
        // byte case C3 lacks its second byte and is escaped alone, 28 prints as "(", and C2 85 is
        // a valid pair but a control character, so both its bytes are escaped.
        std::string Message;
    } bad[] = {
        {"0102040810204080\n# fine\n\n01 02 zz 08 10 20 40 80\n0102040810204080\n", 4,
         "row 2 value \"zz\" is not one or two hex digits"},
        {"ff\n", 1, "\"ff\" is not 16 hex digits"},
        {"0102040810204080\r\n0102040810204080 @x\r\n", 2,
         "\"@x\" is not @ and a whole number of milliseconds from 1 to 3600000"},
        {"0102040810204080\n" + std::string(kMaxLineLength + 1, '#') + "\n", 2, "longer than 1024 characters"},
        {std::string(kMaxLineLength + 5, '0'), 1, "longer than 1024 characters"},
        {std::string(kMaxLineLength + 1, ' ') + "\r\n", 1, "longer than 1024 characters"},
        // The whole word, a byte that prints as nothing (or ends the message) written \xNN.
        {std::string("0102040810204080\n01 02 04 08 10 20 40 8\0G\n", 41), 2,
         "row 7 value \"8\\x00G\" is not one or two hex digits"},
        {"01 02 04 08 10 20 40 \x1B[1m\n", 1, "row 7 value \"\\x1B[1m\" is not one or two hex digits"},
        {"\xFF\xC3\x28\xC2\x85 02 04 08 10 20 40 80\n", 1,
         "row 0 value \"\\xFF\\xC3(\\xC2\\x85\" is not one or two hex digits"},
        {"caf\xC3\xA9 02 04 08 10 20 40 80\n", 1, "row 0 value \"caf\xC3\xA9\" is not one or two hex digits"},
        // A byte-order mark begins a text only.
        {"0102040810204080\n\xEF\xBB\xBF"
         "0102040810204080\n",
         2, "\"\\xEF\\xBB\\xBF0102040810204080\" is not 16 hex digits"},
    };
    for (const auto& c : bad) {
        CAPTURE(c.Message);
        const auto result = ParseFrames(c.Text);
        REQUIRE(std::holds_alternative<FrameError>(result));
        CHECK(std::get<FrameError>(result).Line == c.Line);
        CHECK(std::get<FrameError>(result).Message == c.Message);
    }
    CHECK(Describe(FrameError{7, "longer than 1024 characters"}) == "line 7: longer than 1024 characters");
    // No text is a valid text with no frames, not an error. Were it refused, std::get would throw
    // and fail the test.
    CHECK(std::get<std::vector<Frame>>(ParseFrames("")).empty());
    CHECK(std::get<std::vector<Frame>>(ParseFrames("\xEF\xBB\xBF")).empty());
    // Exactly the limit is accepted; the cases above with one character more are not.
    CHECK(std::get<std::vector<Frame>>(ParseFrames(std::string(kMaxLineLength, ' ') + "\n#\n")).empty());
}

TEST_CASE("a text as Windows writes it: a byte-order mark first, CR LF breaks, each line up to the limit")
{
    // The frame and hold take 16 + 1 + 3 = 20 characters, and blanks fill the rest. The check
    // below keeps the line at the limit if the beginning is ever changed.
    const std::string longest = "0102040810204080 @20" + std::string(kMaxLineLength - 20, ' ');
    REQUIRE(longest.size() == kMaxLineLength);
    const std::vector<Frame> expected{{kHeart, {}}, {kDiagonal, milliseconds(20)}, {kDiagonal, {}}};
    // The third text ends in a CR with no LF, which must be dropped too. The mark is a literal of
    // its own, because a hex escape would otherwise run on into the digits that follow it.
    for (const std::string& text : {"\xEF\xBB\xBF"
                                    "183C7EFFFF7E3C18\r\n" +
                                        longest + "\r\n0102040810204080\r\n",
                                    "\xEF\xBB\xBF"
                                    "183C7EFFFF7E3C18\n" +
                                        longest + "\n0102040810204080",
                                    "183C7EFFFF7E3C18\r\n" + longest + "\r\n0102040810204080\r"}) {
        const auto frames = ParseFrames(text);
        REQUIRE(std::holds_alternative<std::vector<Frame>>(frames));
        CHECK(std::get<std::vector<Frame>>(frames) == expected);
    }
    // The longest line, its CR there before its LF: not refused while the LF is on its way.
    LineSplitter lines;
    // Four bytes more than the limit are now waiting, the mark's three and the CR, and none of
    // them counts toward the length.
    lines.Add("\xEF\xBB\xBF" + longest + "\r");
    // Neither a line nor a refusal may come yet: the CR could still prove to be half of a line
    // break.
    CHECK(!lines.Next(false));
    lines.Add("\n");
    const auto line = lines.Next(false);
    REQUIRE(line);
    CHECK(!line->TooLong);
    // Both the mark and the CR are gone from the text handed out.
    CHECK(line->Text == longest);
}

TEST_CASE("lines cut from pieces as they arrive, a long one refused before it is whole")
{
    // Add only collects text. Next(false) gives a line once its break has arrived, and Next(true)
    // says that no more will come, so a remainder counts as a line.
    LineSplitter lines;
    lines.Add("0102");
    CHECK(!lines.Next(false));
    // One piece may end a line and begin the next; the rest must be kept for later.
    lines.Add("040810204080\n18 3C");
    const auto first = lines.Next(false);
    REQUIRE(first);
    CHECK(first->Number == 1);
    CHECK(first->Text == "0102040810204080");
    CHECK(!lines.Next(false)); // "18 3C" waits for its line break
    lines.Add(" 7E FF FF 7E 3C 18\n\n");
    CHECK(lines.Next(false)->Text == "18 3C 7E FF FF 7E 3C 18");
    CHECK(lines.Next(false)->Text.empty());
    // The text ended with a break, so its end adds no further empty line.
    CHECK(!lines.Next(true));

    lines.Add("last");
    CHECK(!lines.Next(false));
    const auto last = lines.Next(true);
    REQUIRE(last);
    CHECK(last->Number == 4);
    CHECK(last->Text == "last");

    // 100 pieces of 16 make 1600 characters, over the limit of 1024. The refusal comes without the
    // end being announced, so input that never breaks a line need not be collected forever.
    LineSplitter endless;
    for (int i = 0; i < 100; ++i)
        endless.Add(std::string(16, '0')); // never a line break
    const auto refused = endless.Next(false);
    REQUIRE(refused);
    CHECK(refused->TooLong);
    CHECK(refused->Number == 1);
}

TEST_CASE("FrameLine writes what ParseFrameLine reads back")
{
    // The default Frame must also come back as a frame and not as an empty line.
    for (const Frame& frame : {Frame{kHeart, {}}, Frame{kDiagonal, milliseconds(125)}, Frame{}}) {
        const std::string line = FrameLine(frame);
        CAPTURE(line);
        const LineResult back = ParseFrameLine(line);
        REQUIRE(std::holds_alternative<Frame>(back));
        CHECK(std::get<Frame>(back) == frame);
    }
    // The written form is fixed: two upper-case digits for each row, single blanks, and the hold
    // last.
    CHECK(FrameLine({kHeart, milliseconds(100)}) == "18 3C 7E FF FF 7E 3C 18 @100");
}

TEST_CASE("WriteFrames writes a text that reads back as the same frames and holds")
{
    // One frame, and 100,000 with every row value and a hold on some.
    std::vector<Frame> many;
    // As 7 is odd, each row runs through all 256 values within 256 frames. Every third frame has a
    // hold of 1 + i milliseconds, from 1 up to 100,000, inside the allowed range. Frame 1 begins
    // 7, 38 and has none.
    for (int i = 0; i < 100'000; ++i) {
        MatrixRows rows{};
        for (std::size_t r = 0; r < rows.size(); ++r)
            rows[r] = static_cast<std::uint8_t>(i * 7 + static_cast<int>(r) * 31);
        many.push_back({rows, i % 3 == 0 ? std::optional(milliseconds(1 + i % 3'600'000)) : std::nullopt});
    }
    // The single frame carries the longest hold allowed, which must survive writing and reading.
    for (const std::vector<Frame>& frames : {std::vector<Frame>{{kHeart, milliseconds(3'600'000)}}, many}) {
        // Only the size is shown on a failure, not a text of 100,000 lines.
        CAPTURE(frames.size());
        const std::string text = WriteFrames(frames);
        // Plain lines: LF only, one per frame, nothing else.
        CHECK(std::count(text.begin(), text.end(), '\n') == static_cast<std::ptrdiff_t>(frames.size()));
        CHECK(text.find('\r') == std::string::npos);
        const auto back = ParseFrames(text);
        REQUIRE(std::holds_alternative<std::vector<Frame>>(back));
        CHECK(std::get<std::vector<Frame>>(back) == frames);
    }
    // A frame without a hold gets no @ at all, so reading it back gives an empty hold and not a
    // default.
    CHECK(WriteFrames({{kHeart, {}}, {kDiagonal, milliseconds(20)}}) ==
          "18 3C 7E FF FF 7E 3C 18\n01 02 04 08 10 20 40 80 @20\n");
    // No frames give an empty text, which ParseFrames reads as no frames again.
    CHECK(WriteFrames({}).empty());
}
