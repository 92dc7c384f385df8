// ledsctl.exe end to end under Wine: the real command, started as a child
// process, against emulated matrices that wine-hid-host serves. What Wine
// cannot show (a refused open, a held device) is tested on Linux.

#include "tests/support/wine/host_link.h"
#include "tests/ledsctl/ledsctl_process.h"
#include "tests/ledsctl/ledsctl_usage_cases.h"
#include "tests/support/led_reports.h"

#include "windows_common/lean_windows.h"
#include "windows_common/wide_text.h"
#include "device/led_matrix.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

// The lines of `list`, split at tabs.
std::vector<std::vector<std::string>> Lines(const std::string& out)
{
    // One entry per line, in the order printed. A trailing tab adds no empty field at the end, and
    // an empty line gives an entry with no fields, so callers check the size before they index.
    std::vector<std::vector<std::string>> lines;
    std::istringstream text(out);
    for (std::string line; std::getline(text, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        lines.push_back(fields);
    }
    return lines;
}

// Two matrices of different output lengths and a device of another vendor,
// plugged in once for every case of this run, and listed by Wine.
struct Devices {
    // Built at the first call, so a case that never calls this plugs in none of these devices.
    // Cases that do call it share one host and its state: what one leaves unread or set to fail is
    // there for the next. If the REQUIRE in the constructor throws, the object doesn't count as
    // built and the next call starts over.
    static Devices& Get()
    {
        static Devices devices;
        return devices;
    }

    // Must stay the first member: members are initialised in the order they are declared, and the
    // three below call Plug on it.
    HostLink Host;
    // Short, Long and Stranger are the host's names for the devices, used to see what was written
    // or to feed input. The Path members are the names Wine lists, which the command takes and
    // prints.
    std::string Short = Host.Plug(device::kLedMatrix.VendorId, 0x0140, "led_matrix");
    std::string Long = Host.Plug(device::kLedMatrix.VendorId, 0x0141, "led_matrix_long_output");
    // Same product number and descriptor as the short matrix, so only the vendor tells the two
    // apart.
    std::string Stranger = Host.Plug(0x07C1, 0x0140, "led_matrix");
    std::string ShortPath, LongPath, StrangerPath;

private:
    Devices()
    {
        // Wine lists a device a moment after it appears: wait for all three.
        for (int attempt = 0; attempt < 200 && StrangerPath.empty(); ++attempt) {
            // The plain list leaves the stranger out, so the wait needs --all.
            for (const auto& fields : Lines(RunLedsctl({"list", "--all"}).Out)) {
                // A device without numbered reports has six fields here; the check also keeps
                // fields[1] from being read on a shorter line.
                if (fields.size() != 6)
                    continue;
                if (fields[1] == "07c0:0140")
                    ShortPath = fields[0];
                if (fields[1] == "07c0:0141")
                    LongPath = fields[0];
                // The stranger's path is taken only once both matrices are known, so this one
                // string can end the loop. If the stranger is listed before them, the next attempt
                // picks it up.
                if (fields[1] == "07c1:0140" && !ShortPath.empty() && !LongPath.empty())
                    StrangerPath = fields[0];
            }
            // 200 attempts with 100 ms between them give Wine about 20 seconds, plus the time the
            // runs of list take.
            if (StrangerPath.empty())
                ::Sleep(100);
        }
        REQUIRE_MESSAGE(!StrangerPath.empty(), "Wine never listed the emulated devices");
    }
};

} // namespace

TEST_CASE("list")
{
    Devices& devices = Devices::Get();
    const LedsctlResult list = RunLedsctl({"list"});
    CHECK(list.Status == 0);
    // The whole output is compared, so this also shows that the stranger is left out and that the
    // short matrix comes first. The two numbers before ok are the input and output report lengths:
    // 9 is an id byte and eight rows, while the long matrix takes 17.
    CHECK(list.Out == devices.ShortPath + "\t07c0:0140\tff00:0080\t9\t9\tok\n" + devices.LongPath +
                          "\t07c0:0141\tff00:0080\t9\t17\tok\n");
    CHECK(devices.Host.Written(devices.Short, 0).empty());
}

TEST_CASE("set")
{
    Devices& devices = Devices::Get();
    // The rows may come as eight values or as one word of 16 digits in either letter case. For
    // clear no rows are given, and ReportBytes alone makes up the expected report.
    const struct {
        std::vector<std::string> Arguments;
        std::initializer_list<std::uint8_t> Rows;
    } cases[] = {
        {{"set", "01", "02", "04", "08", "10", "20", "40", "80"}, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
        {{"set", "A5a5A5a5A5a5A5a5"}, {0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5}},
        {{"fill"}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {{"clear"}, {}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Arguments.back());
        const LedsctlResult result = RunLedsctl(c.Arguments);
        CHECK(result.Status == 0);
        CHECK(result.Err.empty());
        // One command serves both matrices, each with a report of its own length. Comparing for
        // equality counts on the round before having taken its bytes, which is why each round
        // reads both matrices.
        CHECK(devices.Host.Written(devices.Short, 9) == ReportBytes(c.Rows, 9));
        CHECK(devices.Host.Written(devices.Long, 17) == ReportBytes(c.Rows, 17));
        CHECK(devices.Host.Written(devices.Stranger, 0).empty());
    }

    CHECK(RunLedsctl({"fill", "--device", devices.LongPath}).Status == 0);
    CHECK(devices.Host.Written(devices.Long, 17) == ReportBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 17));
    // With --device the other matrix gets nothing. The next command names its device in the other
    // spelling, with an equals sign.
    CHECK(devices.Host.Written(devices.Short, 0).empty());

    const LedsctlResult stranger = RunLedsctl({"fill", "--device=" + devices.StrangerPath});
    // A device that is there but is no matrix gives 2; a path where nothing is found gives 1, as
    // the device paths case shows.
    CHECK(stranger.Status == 2);
    CHECK(stranger.Err == "ledsctl: " + devices.StrangerPath + " is not an LED matrix\n");

    // A failing write: the next matrix is still served, and the exit says so.
    devices.Host.FailWrites(devices.Short, EIO);
    const LedsctlResult failing = RunLedsctl({"fill"});
    CHECK(failing.Status == 4);
    CHECK(failing.Err == "ledsctl: " + devices.ShortPath + ": write failed: I/O error\n");
    CHECK(devices.Host.Written(devices.Long, 17) == ReportBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 17));
    // The device is shared with the cases that follow, so its writes must work again from here.
    devices.Host.FailWrites(devices.Short, 0);
    CHECK(devices.Host.Written(devices.Stranger, 0).empty());
}

// Windows keeps a device's input reports for the handles open when they
// arrive: a matrix that reports now and then is read by feeding it until
// the command ends, as it would report.
LedsctlResult ReadWhileReporting(HostLink& host, const std::string& node, const Bytes& report,
                                 const std::vector<std::string>& arguments)
{
    LedsctlProcess reading(arguments);
    // At most 100 reports are fed, so a command that never ends can't hold the loop forever. The
    // check comes before each feed, and feeding stops as soon as the command has ended.
    for (int i = 0; i < 100 && !reading.Ended(100); ++i)
        host.Feed(node, report);
    return reading.Finish();
}

TEST_CASE("read")
{
    Devices& devices = Devices::Get();
    // Without --device the first listed matrix is read, here the short one. The eight row bytes
    // are fed without an id byte, and the output shows them as two upper-case digits each, so 0x0C
    // prints as 0C.
    const LedsctlResult first =
        ReadWhileReporting(devices.Host, devices.Short, {0xA5, 0x5A, 0x00, 0xFF, 0x01, 0x02, 0x03, 0x0C}, {"read"});
    CHECK(first.Status == 0);
    CHECK(first.Out == "A5 5A 00 FF 01 02 03 0C\n");

    const LedsctlResult named = ReadWhileReporting(devices.Host, devices.Long,
                                                   {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88},
                                                   {"read", "--device", devices.LongPath});
    CHECK(named.Out == "11 22 33 44 55 66 77 88\n");

    // The second matrix reports, the first does not: read takes the first
    // only, and ends at the timeout.
    const LedsctlResult silent =
        ReadWhileReporting(devices.Host, devices.Long, {0x99, 0, 0, 0, 0, 0, 0, 0}, {"read", "--timeout", "300"});
    CHECK(silent.Status == 1);
    CHECK(silent.Err == "ledsctl: " + devices.ShortPath + " sent no report within 300 ms\n");
}

TEST_CASE("usage errors")
{
    Devices& devices = Devices::Get();
    // Messages stand here without the closing hint, which the loop adds. Rows count from 0, so the
    // fifth value, 100, is row 4. The look-alikes are full-width characters that would pass if
    // folded to ASCII: 1, FF, 0102040810204080 and 500. The repeated --device is refused before
    // anyone asks whether a or b exists, and the unknown command wins over --version.
    std::vector<UsageCase> cases = {
        {{"set", "01", "02", "04", "08", "100", "20", "40", "80"},
         "ledsctl: set: row 4 value \"100\" is not one or two hex digits\n"},
        {{"set", "01", "02"}, "ledsctl: set takes 8 row values (or one of 16 hex digits), not 2\n"},
        {{"clear", "--colour"}, "ledsctl: unknown option --colour\n"},
        {{"read", "--timeout", "soon"},
         "ledsctl: --timeout \"soon\" is not a whole number of milliseconds from 1 to 3600000\n"},
        // Look-alikes of hex digits are no digits, whatever the code page would make of them.
        {{"set", "\uFF11", "0", "0", "0", "0", "0", "0", "0"},
         "ledsctl: set: row 0 value \"\uFF11\" is not one or two hex digits\n"},
        {{"set", "\uFF26\uFF26", "0", "0", "0", "0", "0", "0", "0"},
         "ledsctl: set: row 0 value \"\uFF26\uFF26\" is not one or two hex digits\n"},
        {{"set", "\uFF10\uFF11\uFF10\uFF12\uFF10\uFF14\uFF10\uFF18\uFF11\uFF10\uFF12\uFF10\uFF14\uFF10\uFF18\uFF10"},
         "ledsctl: set: \"\uFF10\uFF11\uFF10\uFF12\uFF10\uFF14\uFF10\uFF18\uFF11\uFF10\uFF12\uFF10\uFF14\uFF10\uFF18\uFF10\" is not 16 hex digits\n"},
        {{"read", "--timeout", "\uFF15\uFF10\uFF10"},
         "ledsctl: --timeout \"\uFF15\uFF10\uFF10\" is not a whole number of milliseconds from 1 to 3600000\n"},
        {{"fill", "--device", "a", "--device", "b"}, "ledsctl: --device given twice\n"},
        {{"frobnicate", "--version"}, "ledsctl: unknown command \"frobnicate\"\n"},
    };
    // These shared cases hold the bare message, so the prefix and the line end are added to match
    // the table above.
    for (const UsageCase& unused : kUnusedOptionCases)
        cases.push_back({unused.Arguments, "ledsctl: " + unused.Message + "\n"});
    for (const auto& c : cases) {
        CAPTURE(c.Message);
        const LedsctlResult result = RunLedsctl(c.Arguments);
        CHECK(result.Status == 2);
        CHECK(result.Err == c.Message + "Try 'ledsctl --help'.\n");
    }
    // A refused command must stop before it sends anything, so after all these runs neither matrix
    // has received a byte.
    CHECK(devices.Host.Written(devices.Short, 0).empty());
    CHECK(devices.Host.Written(devices.Long, 0).empty());
    CHECK(RunLedsctl({"--version"}).Out == "ledsctl " LEDS_VERSION "\n");
}

// The file formats through WIC: frames written as a GIF and a PNG and read
// back, the GIF with its holds; binary files pass through unchanged.
TEST_CASE("file formats")
{
    Devices& devices = Devices::Get();
    const std::string heart = "ledsctl-formats-heart.txt";
    // Binary mode keeps the line ends exactly as written here. The two frames use both notations,
    // spaced values with a hold and one word without.
    std::ofstream(heart, std::ios::binary) << "18 3C 7E FF FF 7E 3C 18 @20\r\n0102040810204080\r\n";
    // What the GIF gives back: both frames in the spaced form with plain line feeds. The second
    // frame had no hold in the text and returns with @100, since a GIF frame carries a time.
    const std::string expected = "18 3C 7E FF FF 7E 3C 18 @20\n01 02 04 08 10 20 40 80 @100\n";
    // The GIF 2 pixels per LED, read back fitted; the PNG a strip of 8x16.
    for (const char* picture : {"ledsctl-formats-heart.gif", "ledsctl-formats-heart.png"}) {
        CAPTURE(picture);
        const bool gif = std::string(picture).ends_with(".gif");
        CHECK(RunLedsctl({"convert", heart, picture, "--scale", gif ? "2" : "1"}).Status == 0);
        const LedsctlResult back = RunLedsctl({"convert", picture, "-", "--to", "play", "--fit"});
        CHECK(back.Status == 0);
        CHECK(back.Err.empty());
        // A PNG keeps no frame times.
        CHECK(back.Out == (gif ? expected : "18 3C 7E FF FF 7E 3C 18\n01 02 04 08 10 20 40 80\n"));
        std::remove(picture);
    }
    // A name outside every ANSI code page, read and written as typed.
    const std::wstring greek = L"ledsctl-\u03BA\u03B1\u03C1\u03B4\u03B9\u03AC";
    // The stream opens the path object itself, so the wide name reaches Windows unchanged. The
    // command's arguments are narrow strings, hence the conversion to UTF-8 below.
    const std::filesystem::path greekText = greek + L".txt", greekPicture = greek + L".png";
    std::ofstream(greekText, std::ios::binary) << "18 3C 7E FF FF 7E 3C 18\r\n";
    const LedsctlResult greekOut = RunLedsctl({"convert", windows_common::Utf8FromWide(greekText.wstring()),
                                               windows_common::Utf8FromWide(greekPicture.wstring())});
    CHECK(greekOut.Status == 0);
    CHECK(greekOut.Err.empty());
    const LedsctlResult greekBack =
        RunLedsctl({"convert", windows_common::Utf8FromWide(greekPicture.wstring()), "-", "--to", "play"});
    CHECK(greekBack.Out == "18 3C 7E FF FF 7E 3C 18\n");
    std::filesystem::remove(greekText);
    std::filesystem::remove(greekPicture);
    const LedsctlResult words = RunLedsctl({"convert", heart, "-", "--to", "hex"});
    // The hex form keeps no holds and ends each frame with a bar. The heart is symmetric and reads
    // the same, but the diagonal comes out mirrored: its first row, 01 in the play file, is 80
    // here.
    CHECK(words.Out == "183C7EFFFF7E3C18|\n8040201008040201|\n");
    std::remove(heart.c_str());
    // Converting only touches files, so the matrices must have received nothing.
    CHECK(devices.Host.Written(devices.Short, 0).empty());
}

// Interface paths are names of Windows' own: any letter case, and either
// prefix, name the same device.
TEST_CASE("device paths")
{
    Devices& devices = Devices::Get();
    std::string upper = devices.LongPath;
    for (char& c : upper)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    std::string dotted = devices.LongPath;
    REQUIRE(dotted.starts_with("\\\\?\\"));
    // The literal above is four characters, two backslashes, a question mark and a backslash, so
    // index 2 is the question mark. Changing it gives the other Windows device prefix.
    dotted[2] = '.';
    for (const std::string& path : {upper, dotted}) {
        CAPTURE(path);
        const LedsctlResult result = RunLedsctl({"fill", "--device", path});
        CHECK(result.Status == 0);
        CHECK(result.Err.empty());
        CHECK(devices.Host.Written(devices.Long, 17) ==
              ReportBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 17));
        CHECK(devices.Host.Written(devices.Short, 0).empty());
    }
    const LedsctlResult absent = RunLedsctl({"fill", "--device", "\\\\?\\hid#nothing"});
    CHECK(absent.Status == 1);
    // The hint names the matrices that could have been meant, in list order and without the
    // stranger.
    CHECK(absent.Err == "ledsctl: no LED matrix at \\\\?\\hid#nothing (ledsctl list lists " + devices.ShortPath + ", " +
                            devices.LongPath + ")\n");
    CHECK(devices.Host.Written(devices.Long, 0).empty());
}

TEST_CASE("lost output")
{
    Devices& devices = Devices::Get();
    for (const LedsctlOutput output : {LedsctlOutput::Broken, LedsctlOutput::Missing}) {
        // The last entry prints far more than the others, so the failure may turn up in the middle
        // of printing as well as at the end. Either way one line of error is expected.
        for (const std::vector<std::string>& arguments :
             std::vector<std::vector<std::string>>{{"--version"},
                                                   {"--help"},
                                                   {"list"},
                                                   {"list", "--all"},
                                                   {"text", "Hi", "--frames"},
                                                   {"text", std::string(200, 'W'), "--frames"}}) {
            CAPTURE(static_cast<int>(output));
            CAPTURE(arguments.back());
            const LedsctlResult result = RunLedsctl(arguments, output);
            // The same status as for a failed write to a matrix, so the message has to tell which
            // of the two it was.
            CHECK(result.Status == 4);
            // One line, with the reason.
            CHECK(result.Err.starts_with("ledsctl: standard output: "));
            CHECK(result.Err.find("write failed") == std::string::npos);
            CHECK(std::count(result.Err.begin(), result.Err.end(), '\n') == 1);
        }
    }
    // With --frames the text is printed instead of played, so even these runs send nothing.
    CHECK(devices.Host.Written(devices.Short, 0).empty());
}

TEST_CASE("wait")
{
    // Run on its own, with no device plugged in beforehand.
    HostLink host;
    const LedsctlResult runsOut = RunLedsctl({"list", "--wait", "1"});
    CHECK(runsOut.Status == 1);
    CHECK(runsOut.Err.find("no LED matrix found") != std::string::npos);

    LedsctlProcess waiting({"set", "--wait", "30", "0102040810204080"});
    ::Sleep(1500); // most likely waiting by now; if not, it finds the matrix at once
    const std::string node = host.Plug(device::kLedMatrix.VendorId, 0x0140, "led_matrix");
    const LedsctlResult served = waiting.Finish();
    CHECK(served.Status == 0);
    // The report shows that a command started before the matrix existed still served it, with no
    // second run.
    CHECK(host.Written(node, 9) == ReportBytes({0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, 9));
}

// Matrices whose reports are numbered, longer than 64 bytes, or one way only,
// on a Wine of their own.
TEST_CASE("report shapes")
{
    HostLink host;
    const std::string numbered = host.Plug(device::kLedMatrix.VendorId, 0x0140, "led_matrix_id5");
    const std::string wide = host.Plug(device::kLedMatrix.VendorId, 0x0141, "led_matrix_65_byte_output");
    const std::string several = host.Plug(device::kLedMatrix.VendorId, 0x0142, "led_matrix_two_output_ids");
    const std::string mute = host.Plug(device::kLedMatrix.VendorId, 0x0143, "led_matrix_output_only");
    std::vector<std::vector<std::string>> lines;
    for (int attempt = 0; attempt < 200 && lines.size() < 4; ++attempt) {
        lines = Lines(RunLedsctl({"list"}).Out);
        if (lines.size() < 4)
            ::Sleep(100);
    }
    // The lines are indexed from 0 to 3 below, so fewer than four must end the case here.
    REQUIRE(lines.size() == 4);
    // The paths are copied from the output itself, so the comparison covers the order and the
    // other columns. A seventh field appears only where reports are numbered and holds their ids;
    // the fourth is 0 for the matrix that sends nothing.
    const std::vector<std::vector<std::string>> expected = {
        {lines[0][0], "07c0:0140", "ff00:0080", "9", "9", "ok", "05"},
        {lines[1][0], "07c0:0141", "ff00:0080", "9", "65", "ok"},
        {lines[2][0], "07c0:0142", "ff00:0080", "9", "9", "ok", "01,02"},
        {lines[3][0], "07c0:0143", "ff00:0080", "0", "9", "ok"},
    };
    CHECK(lines == expected);

    // The refused matrix is third in the list, and the fourth still gets its rows: one refusal
    // turns the status to 4 but does not stop the others being served.
    const LedsctlResult set = RunLedsctl({"set", "0102040810204080"});
    CHECK(set.Status == 4);
    CHECK(set.Err ==
          "ledsctl: " + lines[2][0] +
              ": declares several output reports (01,02) and none is known to take the rows: nothing sent\n");
    Bytes numberedReport = ReportBytes({0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, 9);
    // Byte 0 of a report is its id, so a matrix with numbered reports expects 5 there and the same
    // rows after it.
    numberedReport[0] = 0x05;
    CHECK(host.Written(numbered, 9) == numberedReport);
    CHECK(host.Written(wide, 65) == ReportBytes({0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, 65));
    CHECK(host.Written(several, 0).empty());
    CHECK(host.Written(mute, 9) == ReportBytes({0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, 9));

    const LedsctlResult silent = RunLedsctl({"read", "--device", lines[3][0]});
    // Status 2, not the 1 of a timeout: an input length of 0 means there is no report to wait for.
    CHECK(silent.Status == 2);
    CHECK(silent.Err == "ledsctl: " + lines[3][0] + ": this matrix sends no reports\n");
}
