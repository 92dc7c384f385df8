// The report descriptor parser against the lengths the HID class driver
// reports for recorded devices, and against descriptors it must refuse.

#include "recorded_descriptors.h"
#include "tests/support/hex_text.h"
#include "device/report_descriptor.h"

#include <doctest/doctest.h>

#include <string>

using device::ParseReportDescriptor;

namespace {

// The cases' descriptors, written with spaces between items.
std::vector<std::uint8_t> FromHex(std::string hex)
{
    // Spaces serve only the reader of the cases and are dropped before decoding, so they may stand
    // anywhere between bytes.
    std::erase(hex, ' ');
    return BytesFromHex(hex).value();
}

// Builds nesting too long to write out by hand; zero times gives an empty string.
std::string Repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// Compares field by field first, so that a failure names the length or usage that differs, and
// then the whole record.
void CheckCollections(const std::vector<std::uint8_t>& descriptor, const std::vector<RecordedCollection>& expected)
{
    const device::ParsedDescriptor parsed = ParseReportDescriptor(descriptor);
    // The message reads Error only if there is one. Both REQUIREs must hold before the loop, which
    // indexes the parsed collections by the expected count.
    REQUIRE_MESSAGE(parsed.Ok(), (parsed.Error ? parsed.Error->Message : std::string()));
    REQUIRE(parsed.Collections.size() == expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        CAPTURE(i);
        device::Capabilities want;
        want.UsagePage = static_cast<std::uint16_t>(expected[i].UsagePage);
        want.Usage = static_cast<std::uint16_t>(expected[i].Usage);
        want.InputReportByteLength = static_cast<std::uint16_t>(expected[i].Input);
        want.OutputReportByteLength = static_cast<std::uint16_t>(expected[i].Output);
        want.FeatureReportByteLength = static_cast<std::uint16_t>(expected[i].Feature);
        const device::Capabilities& caps = parsed.Collections[i].Caps;
        CHECK(caps.UsagePage == want.UsagePage);
        CHECK(caps.Usage == want.Usage);
        CHECK(caps.InputReportByteLength == want.InputReportByteLength);
        CHECK(caps.OutputReportByteLength == want.OutputReportByteLength);
        CHECK(caps.FeatureReportByteLength == want.FeatureReportByteLength);
        CHECK(caps == want); // nothing else in the record is set
    }
}

} // namespace

TEST_CASE("recorded descriptors give the class driver's lengths")
{
    // With an empty table the loop would check nothing and the test would still pass.
    REQUIRE_FALSE(kRecordedDescriptors.empty());
    for (const RecordedDescriptor& d : kRecordedDescriptors) {
        CAPTURE(d.Name);
        CheckCollections(d.Bytes, d.Collections);
    }
}

TEST_CASE("globals, locals, usages and long items are read as the HID rules say")
{
    // Expected lists usage page, usage, then input, output and feature lengths. A length counts
    // one ID byte even when unnumbered, and is 0 if the collection has no such report. In "push
    // and pop" a 16-bit field gives 2 bytes, the pop brings back the 8-bit size for 1 more, and
    // the ID byte makes 4. In "globals persist, locals reset" three 1-bit fields round up to 1
    // byte, giving 2; the second collection keeps page 1 and size 1, but its usage is 0, as the
    // first one's end dropped the pending usage.
    const struct {
        const char* Name;
        const char* Hex;
        std::vector<RecordedCollection> Expected;
    } cases[] = {
        {"globals persist, locals reset",
         "05010902a1017501950381020905c0a1019508810291 02c0",
         {{1, 2, 2, 0, 0}, {1, 0, 2, 2, 0}}},
        {"usage range 0x80..0x80", "0600ff1980 2980 a101 75089508 0901 8102 0901 9102 c0", {{0xFF00, 0x80, 9, 9, 0}}},
        {"usage before a range", "0600ff0980 1981 2985 a101 75089508 0901 9102 c0", {{0xFF00, 0x80, 0, 9, 0}}},
        {"extended usage minimum carries its page",
         "1b8000 00ff 2b8000 00ff a101 75089508 0901 9102 c0",
         {{0xFF00, 0x80, 0, 9, 0}}},
        {"push and pop", "05010902a10175089501a475109501 8102b48102c0", {{1, 2, 4, 0, 0}}},
        {"extended usage, long item", "05010b8000ffffa101fe0200aabb75089501b102c0", {{0xFFFF, 0x80, 0, 0, 2}}},
        {"usage page after usage", "09800600ffa101c0", {{0xFF00, 0x80, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Name);
        CheckCollections(FromHex(c.Hex), c.Expected);
    }
}

TEST_CASE("report IDs are grouped per collection")
{
    // The receiver: five collections, each with report IDs of its own.
    const device::ParsedDescriptor parsed =
        ParseReportDescriptor(RecordedBytes("logitech_receiver_046d_c534_if1_assembled"));
    REQUIRE(parsed.Ok());
    REQUIRE(parsed.Collections.size() == 5);
    CHECK(parsed.Collections[0].InputReportIds == std::vector<std::uint8_t>{0x02});
    CHECK(parsed.Collections[0].OutputReportIds.empty());
    CHECK(parsed.Collections[3].InputReportIds == std::vector<std::uint8_t>{0x10});
    // One ID may serve both directions; input and output IDs are kept in separate lists.
    CHECK(parsed.Collections[3].OutputReportIds == std::vector<std::uint8_t>{0x10});
    CHECK(parsed.Collections[3].UsesReportIds());

    const device::ParsedDescriptor matrix = ParseReportDescriptor(FromHex("0600ff0980a1017508950881029102c0"));
    REQUIRE(matrix.Ok());
    // An unnumbered output report is listed under ID 0, whereas a collection with no output report
    // has an empty list, as above. The entry 0 alone does not count as using report IDs.
    CHECK(matrix.Collections[0].OutputReportIds == std::vector<std::uint8_t>{0});
    CHECK_FALSE(matrix.Collections[0].UsesReportIds());
}

TEST_CASE("malformed descriptors are refused at the byte that is wrong")
{
    // Offset is where the offending item starts, or the descriptor's length if the fault shows
    // only at its end, as with a collection left open after 9 bytes. Some cases mark a limit. The
    // fifth push, at offset 6, is one too many. The 33rd nested collection starts at 32 * 2 = 64.
    // Each field of 256 * 128 bits takes 4096 bytes, and the fourth, at offset 13, is the one
    // refused.
    const struct {
        const char* Name;
        std::string Hex;
        std::size_t Offset;
    } cases[] = {
        {"empty", "", 0},
        {"truncated item", "0501a101 05", 4},
        {"truncated 4-byte item", "a101 070102", 2},
        {"truncated long item", "a101fe0500aabb", 2},
        {"truncated long item header", "a101fe05", 2},
        {"collection left open", "0901a1010901a100c0", 9},
        {"end collection without collection", "a101c0c0", 3},
        {"pop without push", "a101b4c0", 2},
        {"push stack overflow", "a101a4a4a4a4a4c0", 6},
        {"huge report count", "a1017501 96ffff8102c0", 4},
        {"huge report size", "a101 76010195018102c0", 2},
        {"report longer than hidraw takes", "a101 760001 9580 8102 8102 8102 8102 c0", 13},
        {"report ID 0", "a1018500c0", 2},
        {"usage page wider than 16 bits", "0700000100a101c0", 0},
        {"main item outside a collection", "750895018102", 4},
        {"no collection", "05010902", 4},
        {"collections nested too deep", Repeated("a101", 33), 64},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Name);
        const device::ParsedDescriptor parsed = ParseReportDescriptor(FromHex(c.Hex));
        CHECK_FALSE(parsed.Ok());
        // Nothing is handed out from a refused descriptor, not even a collection that was complete
        // before the error, as in "a101c0c0".
        CHECK(parsed.Collections.empty());
        // Must stop the case on failure, since the lines below dereference Error.
        REQUIRE(parsed.Error.has_value());
        CHECK_FALSE(parsed.Error->Message.empty());
        CHECK(parsed.Error->Offset == c.Offset);
    }
}
