// ledsctl play, text, image and identify end to end: the real command, run
// as a child process against emulated hidraw devices (umockdev), and the
// reports each device received, in order. Nothing here depends on timing:
// frames are held 1 ms, streamed ones wait for what the devices received.

#include "tests/support/fake_hidraw.h"
#include "tests/ledsctl/ledsctl_devices.h"
#include "tests/ledsctl/ledsctl_play_frames.h"
#include "tests/ledsctl/ledsctl_usage_cases.h"
#include "tests/support/child_process.h"
#include "device/led_matrix.h"

#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

using Bytes = std::vector<std::uint8_t>;

namespace {

// Expands a macro that must be defined as a string at compile time. The same path is run directly
// by RunChild and ChildProcess, and handed to bash as "$0" in Shelled.
const std::string kLedsctl = LEDSCTL_PATH;

// The next `expected` bytes the program writes to `device`, waiting at most
// ten seconds; a node the program has not opened yet reads as nothing.
Bytes Receive(FakeHidraw& fake, const FakeHidraw::Device& device, std::size_t expected)
{
    // May come back shorter than `expected` when the ten seconds run out. It reports no failure
    // itself, so callers compare the frames or REQUIRE the size before relying on it.
    Bytes got;
    // The steady clock keeps the limit at ten seconds even if the machine's time is set meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.size() < expected && std::chrono::steady_clock::now() < deadline) {
        // Asks only for what is still lacking, so reports sent later stay queued for the next
        // read.
        const Bytes more = fake.Written(device, expected - got.size());
        // An unopened node answers at once, so without this pause the loop would spin until the
        // program opens it.
        if (more.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        got.insert(got.end(), more.begin(), more.end());
    }
    return got;
}

// A folder of the test's own for the files it plays, removed at the end.
struct Folder {
    Folder()
    {
        // mkdtemp overwrites the X's in place, so the name has to be a writable array and not a
        // string literal.
        char name[] = "/tmp/ledsctl-play-XXXXXX";
        Path = mkdtemp(name);
    }
    // Removes the folder with all in it, so files that convert wrote there need no cleaning up of
    // their own.
    ~Folder() { std::filesystem::remove_all(Path); }
    // Returns the full path, so a call can stand directly among a command's arguments.
    std::string File(const std::string& name, const std::string& content)
    {
        const std::string path = Path + "/" + name;
        // The stream is a temporary, closed and flushed at the end of this statement, so a program
        // started next finds the whole content. Binary mode and the string's own length let NUL
        // and carriage return bytes through as given.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::string Read(const std::string& name) const
    {
        // A file that cannot be opened reads as an empty string, which then fails the caller's
        // comparison instead of stopping the test.
        std::ifstream in(Path + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Has no slash at its end; File and Read put one in, and callers that build a path themselves
    // must do so too.
    std::string Path;
};

} // namespace

// Each command runs to its end, then the reports queued for both matrices are read and compared. A
// read takes the reports away, so every step has to drain what it caused, or the next one would
// find it.
TEST_CASE("play, text and image send every frame in order to every matrix, turned as asked")
{
    LedsctlDevices devices;
    Folder folder;
    // The three frames differ on purpose in how they are written: spaced digits with a hold,
    // sixteen digits without one, and a hold followed by a Windows line end. Only the second
    // depends on --interval.
    const std::string heart = folder.File("heart.txt", "# a frame file\n"
                                                       "\n"
                                                       "18 3C 7E FF FF 7E 3C 18 @20\n"
                                                       "0102040810204080   # the diagonal, at --interval\n"
                                                       "0F01070100000000 @30\r\n");
    const Rows kHeart{0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18};
    // One picture 8 wide and 16 high, which image has to cut into two frames of 8 rows each.
    std::string strip = "P1\n8 16\n";
    // Bit 0 of a row is its leftmost pixel: the F's top row 0x0F is written as "1 1 1 1 0 0 0 0",
    // four lit pixels on the left.
    for (const Rows& frame : {kF, kDiagonal})
        for (std::uint8_t row : frame)
            for (int column = 0; column < 8; ++column)
                strip += ((row >> column) & 1) ? "1 " : "0 ";
    const std::string pbm = folder.File("strip.pbm", strip);
    // The same frames as a GIF and as the web editor's words, made by convert.
    const std::string gif = folder.Path + "/heart.gif";
    REQUIRE(RunChild(kLedsctl, {"convert", heart, gif}).Status == 0);
    const std::string words = folder.Path + "/heart.words";
    REQUIRE(RunChild(kLedsctl, {"convert", heart, words, "--to", "hex"}).Status == 0);

    // The turn is made before the flip, and the case with both shows it. The F turned 90 is F0 A0
    // A0 80 and four dark rows; flipped vertically, that is four dark rows and 80 A0 A0 F0.
    // Flipping first and then turning would give 0F 05 05 01 on top instead. A flip alone reverses
    // the row order when vertical, and the bits of each row when horizontal (0x0F becomes 0xF0).
    const struct {
        std::vector<std::string> Arguments;
        std::vector<Rows> Expected;
    } cases[] = {
        {{"play", heart, "--interval", "20"}, {kHeart, kDiagonal, kF}},
        {{"play", "--loop", "2", heart, "--interval=20"}, {kHeart, kDiagonal, kF, kHeart, kDiagonal, kF}},
        {{"play", heart, "--interval", "20", "--clear-on-exit"}, {kHeart, kDiagonal, kF, kDark}},
        // A quarter turn clockwise: the F's spine becomes the top row's right half.
        {{"play", folder.File("f.txt", Line(kF, "")), "--rotate", "90"}, {{0xF0, 0xA0, 0xA0, 0x80, 0, 0, 0, 0}}},
        {{"play", folder.File("f2.txt", Line(kF, "")), "--rotate", "90", "--flip", "vertical"},
         {{0, 0, 0, 0, 0x80, 0xA0, 0xA0, 0xF0}}},
        {{"image", pbm, "--interval", "20"}, {kF, kDiagonal}},
        {{"image", gif}, {kHeart, kDiagonal, kF}},
        {{"play", gif, "--flip", "vertical"},
         {{0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18},
          {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
          {0, 0, 0, 0, 0x01, 0x07, 0x01, 0x0F}}},
        {{"play", words, "--format", "hex", "--interval", "20"}, {kHeart, kDiagonal, kF}},
        {{"image", pbm, "--interval", "20", "--loop=2", "--flip", "horizontal"},
         {{0xF0, 0x80, 0xE0, 0x80, 0, 0, 0, 0},
          {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
          {0xF0, 0x80, 0xE0, 0x80, 0, 0, 0, 0},
          {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}}},
    };
    // The cases share the same emulated devices, so each must read exactly the reports it expects
    // from both matrices.
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& argument : c.Arguments)
            shown += argument + " ";
        CAPTURE(shown);
        const ChildResult result = RunChild(kLedsctl, c.Arguments);
        CHECK(result.Status == 0);
        // A report on the short matrix is 9 bytes: one leading byte, then the 8 rows. On the long
        // one it is 17 for the same 8 rows, hence the two lengths for one list of frames.
        CheckPlayed(Frames(devices.Fake.Written(devices.Short, 9 * c.Expected.size()), 9), c.Expected, result.Err);
        CheckPlayed(Frames(devices.Fake.Written(devices.Long, 17 * c.Expected.size()), 17), c.Expected, result.Err);
        CHECK(devices.Fake.Written(devices.Stranger, 0).empty());
    }

    // convert keeps the holds a GIF keeps: its own, and 100 ms for the rest.
    const ChildResult back = RunChild(kLedsctl, {"convert", gif, "-", "--to", "play"});
    CHECK(back.Status == 0);
    // GIF counts delays in hundredths of a second, so 20 and 30 ms come through exactly as 2 and
    // 3. The diagonal, which named no hold in the text file, is the one that gets 100.
    CHECK(back.Out == "18 3C 7E FF FF 7E 3C 18 @20\n01 02 04 08 10 20 40 80 @100\n0F 01 07 01 00 00 00 00 @30\n");
    CHECK(devices.NothingWritten());
    // The web editor's words read back without --format, as their '|' tells.
    const ChildResult hexBack = RunChild(kLedsctl, {"convert", words, "-", "--to", "play"});
    CHECK(hexBack.Status == 0);
    // A frame is 8 pairs of digits and 7 spaces, 23 characters. The 24th being a line end and not
    // a space shows that the words carry no hold.
    CHECK(hexBack.Out.substr(0, 24) == "18 3C 7E FF FF 7E 3C 18\n");

    // convert writes its file whole or not at all: over an old one it
    // replaces it; where it cannot, the old one stays as it was.
    const std::string old = folder.File("old.ledplay", "01 00 00 00 00 00 00 00\n");
    CHECK(RunChild(kLedsctl, {"convert", gif, old, "--to", "play"}).Status == 0);
    // Here the 24th character is a space, since a hold follows the frame.
    CHECK(folder.Read("old.ledplay").substr(0, 24) == "18 3C 7E FF FF 7E 3C 18 ");
    // The replaced file keeps its permissions, and nothing is left beside it.
    namespace fs = std::filesystem;
    // Mode 0640, which differs from the 0644 a new file gets under the common umask 022, so
    // permissions that were not carried over would show.
    fs::permissions(old, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Counts the folder's entries, so that a temporary file left behind after the next convert
    // would be noticed whatever its name.
    const auto filesBefore = std::distance(fs::directory_iterator(folder.Path), fs::directory_iterator());
    CHECK(RunChild(kLedsctl, {"convert", heart, old, "--to", "play"}).Status == 0);
    CHECK(folder.Read("old.ledplay").substr(0, 24) == "18 3C 7E FF FF 7E 3C 18 ");
    CHECK((fs::status(old).permissions() & fs::perms::all) ==
          (fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read));
    CHECK(std::distance(fs::directory_iterator(folder.Path), fs::directory_iterator()) == filesBefore);
    const ChildResult intoFolder = RunChild(kLedsctl, {"convert", gif, folder.Path, "--to", "play"});
    // Status 4 stands for output that could not be written, unlike the 2 for wrong input or usage.
    CHECK(intoFolder.Status == 4);
    CHECK(intoFolder.Err.find("is a folder") != std::string::npos);
    // What is no regular file (a device, a pipe) is written into, not replaced.
    const ChildResult full = RunChild(kLedsctl, {"convert", gif, "/dev/full", "--to", "play"});
    CHECK(full.Status == 4);
    CHECK(full.Err.find("No space left on device") != std::string::npos);
    // Were the output put in place by a rename here as well, the device node would now be a
    // regular file.
    CHECK(std::filesystem::is_character_file("/dev/full"));

    // text shows what --frames prints, and --frames shows nothing.
    const ChildResult printed = RunChild(kLedsctl, {"text", "Hi", "--frames", "--speed", "50"});
    CHECK(printed.Status == 0);
    std::vector<Rows> expected;
    std::istringstream lines(printed.Out);
    for (std::string line; std::getline(lines, line);) {
        // Characters 0 to 22 are the eight rows, so the hold starts at 23.
        CHECK(line.substr(23) == " @20");
        expected.push_back(RowsOfFrameLine(line));
    }
    // A message of 7 columns passing an 8 column matrix has 7 + 8 - 1 = 14 positions in which at
    // least one of its columns shows.
    REQUIRE(expected.size() == 14); // "Hi": 7 columns, scrolled in and out over 8
    // Only the left stroke of the H has come in: the rightmost column, bit 7, lit in the upper
    // seven rows.
    CHECK(expected.front() == Rows{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00});
    CHECK(devices.NothingWritten());
    // The same message without --frames. What the first run printed is the expectation, so the
    // font is not spelled out in this test.
    const ChildResult text = RunChild(kLedsctl, {"text", "Hi", "--speed", "50"});
    CHECK(text.Status == 0);
    CheckPlayed(Frames(devices.Fake.Written(devices.Short, 9 * 14), 9), expected, text.Err);
    CheckPlayed(Frames(devices.Fake.Written(devices.Long, 17 * 14), 17), expected, text.Err);

    // --device: the one matrix only.
    const ChildResult one = RunChild(kLedsctl, {"play", heart, "--interval", "20", "--device", "/dev/hidraw1"});
    CHECK(one.Status == 0);
    CheckPlayed(Frames(devices.Fake.Written(devices.Long, 17 * 3), 17), {kHeart, kDiagonal, kF}, one.Err);
    CHECK(devices.Fake.Written(devices.Short, 0).empty());
}

// Each text is played twice, once from a file and once through a pipe, and both must give the same
// frames, because a stream is taken line by line as it arrives.
TEST_CASE("a play file as Windows editors write it plays as any other, from a file or standard input")
{
    LedsctlDevices devices;
    Folder folder;
    for (const PlayFileCase& c : WindowsTextCases()) {
        CAPTURE(std::string(c.Name));
        const ChildResult file = RunChild(kLedsctl, {"play", folder.File("windows.txt", c.Text)});
        CHECK(file.Status == 0);
        CheckPlayed(Frames(devices.Fake.Written(devices.Short, 9 * c.Expected.size()), 9), c.Expected, file.Err);
        // The last argument gives the child a pipe as standard input, which Input writes to.
        ChildProcess streamed(kLedsctl, {"play", "-"}, static_cast<uid_t>(-1), true);
        streamed.Input(c.Text);
        // Without the end of input the play would go on waiting for a next line.
        streamed.CloseInput();
        const ChildResult result = streamed.Finish();
        CHECK(result.Status == 0);
        CheckPlayed(Frames(devices.Fake.Written(devices.Short, 9 * c.Expected.size()), 9), c.Expected, result.Err);
        // Throws away what the long matrix got from both plays, so nothing of it is left over for
        // the next case.
        devices.Fake.Written(devices.Long, 0);
    }
}

TEST_CASE("set turns the pattern and read undoes it, so read prints what set was given")
{
    LedsctlDevices devices;
    // The turned F is F0 A0 A0 80 on top; reversing the bits of each row gives 0F 05 05 01.
    const Rows kTurned{0x0F, 0x05, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00}; // the F turned 90 and flipped left to right
    const ChildResult set = RunChild(kLedsctl, {"set", "0F01070100000000", "--rotate", "90", "--flip", "horizontal",
                                                "--device", "/dev/hidraw0"});
    CHECK(set.Status == 0);
    // Kept because the same bytes, less the leading one, are fed back below as the matrix's own
    // report.
    const Bytes sent = devices.Fake.Written(devices.Short, 9);
    CHECK(Frames(sent, 9) == std::vector<Rows>{kTurned});
    // The matrix reports what it shows.
    devices.Fake.Feed(devices.Short, Bytes(sent.begin() + 1, sent.end()));
    // The options are the same as for set, but read has to undo them in reverse order: the flip
    // first, 0F 05 05 01 to F0 A0 A0 80, then a quarter turn back, which gives 0F 01 07 01 again.
    const ChildResult read = RunChild(kLedsctl, {"read", "--rotate=90", "--flip=horizontal"});
    CHECK(read.Status == 0);
    CHECK(read.Out == "0F 01 07 01 00 00 00 00\n");
}

// Every case must end with status 2 and exactly one line on standard error. That no matrix got
// anything is checked once, after all of them.
TEST_CASE("a bad frame, file or picture is refused with what is wrong, and nothing is shown")
{
    LedsctlDevices devices;
    Folder folder;
    const std::string bad =
        folder.File("bad.txt", Line(kF) + "# fine so far\n" + "01 02 04 08 10 20 40 8G\n" + Line(kF));
    const std::string empty = folder.File("empty.txt", "# nothing\n\n");
    // Blanks stand where the pixels should be, yet the complaint is about the size, so the size is
    // judged before the pixels are read. 10 is neither 8 nor a multiple of it.
    const std::string wide = folder.File("wide.pgm", "P2 10 8 255\n" + std::string(80 * 2, ' '));
    const std::string colour = folder.File("colour.ppm", "P6 8 8 255\n");
    // The length is given because a string made from the bare literal would end at the NUL, right
    // after the "8".
    const std::string nul = folder.File("nul.txt", std::string("01 02 04 08 10 20 40 8\0G @20\n", 30));
    // A valid picture, so the threshold is the only thing in its case to refuse.
    const std::string bilevel = folder.File("f.pbm", "P1 8 8\n" + std::string(64, '0'));
    // The binary files are cut at chosen places. The GIF's 14 bytes are the 6 byte signature, the
    // 7 byte screen descriptor and the byte that opens an image, with nothing behind it. The PNG's
    // 24 bytes end after the width and height, both 0x000186A0 = 100000, so the size limit has to
    // act on the header alone. In "caf\xC3\xA9" the fourth byte is the first one outside ASCII.
    const struct {
        std::vector<std::string> Arguments;
        std::string Message;
    } cases[] = {
        {{"play", bad}, bad + ": line 3: row 7 value \"8G\" is not one or two hex digits"},
        {{"play", empty}, empty + ": holds no frame"},
        {{"play", folder.Path + "/absent.txt"}, folder.Path + "/absent.txt: No such file or directory"},
        {{"image", wide}, wide + ": 10x8 pixels; a picture is 8x8, 8 wide and 8*k high, or 8*k wide and 8 high"},
        {{"image", colour}, colour + ": not a PBM or PGM file (it begins \"P6\")"},
        {{"image", folder.File("cut.gif", std::string("GIF89a\x08\x00\x08\x00\x00\x00\x00\x2C", 14))},
         folder.Path + "/cut.gif: truncated in an image descriptor"},
        {{"play",
          folder.File("big.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0", 24))},
         folder.Path + "/big.png: 100000x100000 pixels: larger than 16 megapixels"},
        {{"image", folder.File("wide.bmp", "BM")}, folder.Path + "/wide.bmp: truncated: no bitmap header"},
        {{"text", "caf\xC3\xA9"}, "text: character 4 (0xC3) is not printable ASCII"},
        // The whole message, past the NUL.
        {{"play", nul}, nul + ": line 1: row 7 value \"8\\x00G\" is not one or two hex digits"},
        {{"image", bilevel, "--threshold", "3"}, bilevel + ": a PBM has no grey levels for a threshold"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Message);
        const ChildResult result = RunChild(kLedsctl, c.Arguments);
        CHECK(result.Status == 2);
        // Compares the whole output, so a second message or a cut one fails as well.
        CHECK(result.Err == "ledsctl: " + c.Message + "\n");
    }
    CHECK(devices.NothingWritten());
}

// No emulated matrix is set up here, and names such as "a" or "f" are files this test never makes:
// the fault has to be found in the arguments themselves, before a file or a device is looked for.
TEST_CASE("bad options of the new commands are usage errors that name the fault")
{
    // Both ways of giving --loop a count matter. In "play --loop 3" the 3 is the count and not a
    // file, so the play would read standard input, which cannot be repeated.
    const UsageCase cases[] = {
        {{"play", "-", "--loop"}, "--loop cannot repeat standard input"},
        {{"play", "--loop", "3"}, "--loop cannot repeat standard input"},
        {{"play", "a", "b"}, "play takes a file, not 2 arguments"},
        {{"text"}, "text takes a message, not 0 arguments"},
        {{"image"}, "image takes a file, not 0 arguments"},
        {{"identify"}, "identify needs --device NODE, the matrix to blink (ledsctl list shows them)"},
        {{"identify", "--device", "/dev/hidraw0", "x"}, "identify takes no argument \"x\""},
        {{"set", "0102040810204080", "--rotate", "45"}, "--rotate \"45\" is not 0, 90, 180 or 270"},
        {{"read", "--flip", "diagonal"}, "--flip \"diagonal\" is not horizontal or vertical"},
        {{"list", "--rotate", "90"}, "--rotate is for set, clear, fill, read, play, text and image"},
        {{"play", "f", "--interval", "0"}, "--interval \"0\" is not a whole number of milliseconds from 1 to 3600000"},
        {{"play", "f", "--loop=0"}, "--loop \"0\" is not a whole number of rounds from 1 to 999999999"},
        {{"text", "hi", "--speed", "fast"},
         "--speed \"fast\" is not a whole number of columns per second from 1 to 1000"},
        {{"image", "p.pbm", "--threshold", "-1"}, "--threshold \"-1\" is not a grey level from 0 to 65535"},
        {{"play", "f", "--speed", "5"}, "--speed is for text only"},
        {{"text", "hi", "--threshold", "5"}, "--threshold is for play, image and convert"},
        {{"text", "hi", "--fit"}, "--fit is for play, image and convert"},
        {{"image", "p", "--scale", "2"}, "--scale is for convert only"},
        {{"image", "p", "--format", "tiff"},
         "--format \"tiff\" is not play, png, gif, jpeg, bmp, netpbm, hex, c, c-bits, leds"},
        {{"image", "p", "--dither", "noise"}, "--dither \"noise\" is not ordered or diffusion"},
        {{"image", "p", "--dither", "ordered", "--threshold", "3"},
         "--dither and --threshold are two ways to light grey: give one"},
        {{"convert", "a"}, "convert takes IN and OUT, not 1 arguments"},
        {{"convert", "a", "b.xyz"},
         "convert: \"b.xyz\" does not say its format: give --to play, png, gif, hex, c, c-bits"},
        {{"convert", "a", "-", "--to", "jpeg"}, "--to \"jpeg\" is read, not written: play, png, gif, hex, c, c-bits"},
        {{"play", "f", "--frames"}, "--frames is for text and image"},
        {{"set", "0102040810204080", "--loop"}, "--loop is for play, text and image"},
        {{"text", "hi", "--frames=yes"}, "--frames takes no value"},
        {{"image", "p.pbm", "--interval"}, "--interval needs a value"},
        {{"play", "f", "--rotate", "90", "--rotate=180"}, "--rotate given twice"},
        {{"text", "hi", "--loop", "--loop"}, "--loop given twice"},
    };
    // The cases from the header join those above and go through the same checks.
    std::vector<UsageCase> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), kUnusedOptionCases.begin(), kUnusedOptionCases.end());
    for (const auto& c : all) {
        CAPTURE(c.Message);
        const ChildResult result = RunChild(kLedsctl, c.Arguments);
        CHECK(result.Status == 2);
        // Standard output stays empty, so a script that captures it never takes an error for a
        // result.
        CHECK(result.Out.empty());
        CHECK(result.Err == "ledsctl: " + c.Message + "\nTry 'ledsctl --help'.\n");
    }
    const ChildResult help = RunChild(kLedsctl, {"--help"});
    // Looks only for the words, so the help can be reworded freely as long as each command and
    // option is still named.
    for (const char* command : {"play", "text", "image", "identify", "--rotate", "--flip", "--loop", "--frames"}) {
        CAPTURE(command);
        CHECK(help.Out.find(command) != std::string::npos);
    }
}

// The input pipe stays open while the reports are read, so a program that gathered its input
// before playing would leave Receive to run out of time.
TEST_CASE("play - shows each frame as its line arrives, and stops at a bad line")
{
    LedsctlDevices devices;
    ChildProcess play(kLedsctl, {"play", "-"}, static_cast<uid_t>(-1), true);
    play.Input(Line(kF));
    // Shown while the input is still open: the line alone brought it.
    CHECK(Frames(Receive(devices.Fake, devices.Short, 9), 9) == std::vector<Rows>{kF});
    play.Input("01 02 04 08"); // half a line waits for the rest
    // Zero asks for whatever is there now; a frame made of the half line would already be a
    // mistake.
    CHECK(devices.Fake.Written(devices.Short, 0).empty());
    play.Input(" 10 20 40 80 @1\n# a comment\n\n");
    CHECK(Frames(Receive(devices.Fake, devices.Short, 9), 9) == std::vector<Rows>{kDiagonal});
    play.Input("01 02\n" + Line(kFull));
    const ChildResult result = play.Finish();
    CHECK(result.Status == 2);
    CHECK(result.Err == "ledsctl: line 5: 2 row values, not 8 (or one of 16 hex digits)\n");
    CHECK(devices.Fake.Written(devices.Short, 0).empty()); // nothing after the bad line
    CHECK(Frames(devices.Fake.Written(devices.Long, 17 * 2), 17) == std::vector<Rows>{kF, kDiagonal});

    // The end of the input ends the play.
    ChildProcess ends(kLedsctl, {"play"}, static_cast<uid_t>(-1), true);
    ends.Input(Line(kFull) + Line(kDark));
    ends.CloseInput();
    const ChildResult ended = ends.Finish();
    CHECK(ended.Status == 0);
    CHECK(ended.Err.empty());
    CHECK(Frames(devices.Fake.Written(devices.Short, 18), 9) == std::vector<Rows>{kFull, kDark});
}

TEST_CASE("a matrix plugged in during a play joins at a next frame, one pulled out is left with one line")
{
    LedsctlDevices devices;
    ChildProcess play(kLedsctl, {"play", "-"}, static_cast<uid_t>(-1), true);
    int sent = 0;
    // All frames sent so far, the reference that each matrix's reports are compared with.
    std::vector<Rows> all;
    // Sends the next numbered frame and waits until the first matrix has it.
    const auto step = [&] {
        // Each frame carries its own number, so a lost, doubled or swapped one cannot look like
        // another. Waiting for the first matrix before going on keeps the input from running ahead
        // of the play.
        all.push_back(Numbered(++sent));
        play.Input(Line(all.back()));
        REQUIRE(Frames(Receive(devices.Fake, devices.Short, 9), 9) == std::vector<Rows>{all.back()});
    };
    step();
    FakeHidraw::Device late = devices.Fake.Plug(device::kLedMatrix.VendorId, 0x0142, descriptors::kMatrix);
    // It joins once the play has heard of it: from then on it gets every frame.
    std::vector<Rows> lateGot;
    // The play hears of the new device at a moment the test cannot know, so frames are sent until
    // one arrives there, a hundred at most.
    for (int i = 0; i < 100 && lateGot.empty(); ++i) {
        step();
        lateGot = Frames(devices.Fake.Written(late, 0), 9);
    }
    REQUIRE(!lateGot.empty());
    // Two more frames, so that the newcomer is seen to get three or more in a row and not just the
    // one it joined with.
    step();
    step();
    // All it got, up to the last frame sent, which reaches it after the first matrix.
    for (int i = 0; i < 10 && lateGot.back() != all.back(); ++i) {
        const std::vector<Rows> more = Frames(Receive(devices.Fake, late, 9), 9);
        lateGot.insert(lateGot.end(), more.begin(), more.end());
    }
    REQUIRE(lateGot.size() >= 3);
    // Its frames must be the tail of all frames sent. If it joined at frame 3 of 5, it must have
    // exactly 3, 4 and 5.
    CHECK(lateGot == std::vector<Rows>(all.end() - static_cast<std::ptrdiff_t>(lateGot.size()), all.end()));
    // The long matrix, there from the start, has every frame, so the newcomer's joining cost it
    // none.
    CHECK(Frames(devices.Fake.Written(devices.Long, 17 * all.size()), 17) == all);

    // The long one pulled out: the others go on, and one line says so.
    devices.Fake.Unplug(devices.Long);
    // Marks where the frames after the removal begin; the late matrix must get just these three, 3
    // * 9 = 27 bytes.
    const std::size_t before = all.size();
    for (int i = 0; i < 3; ++i)
        step();
    CHECK(Frames(Receive(devices.Fake, late, 27), 9) ==
          std::vector<Rows>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()));
    play.CloseInput();
    const ChildResult result = play.Finish();
    CHECK(result.Status == 0);
    // The whole of standard error, so the removal is reported once and not again at each later
    // frame.
    CHECK(result.Err == "ledsctl: /dev/hidraw1 was pulled out; the play goes on without it\n");
    CHECK(devices.Fake.Written(devices.Stranger, 0).empty());

    // With none left, the play ends and says so.
    ChildProcess alone(kLedsctl, {"play", "-"}, static_cast<uid_t>(-1), true);
    alone.Input(Line(kFull));
    // Both matrices must have the frame before they are pulled out; otherwise the play might find
    // none at its start, which is another case.
    REQUIRE(Receive(devices.Fake, late, 9).size() == 9);
    REQUIRE(Receive(devices.Fake, devices.Short, 9).size() == 9);
    devices.Fake.Unplug(late);
    devices.Fake.Unplug(devices.Short);
    // The play may have ended by now, so this write can meet a pipe without a reader; main ignores
    // SIGPIPE because of that.
    alone.Input(Line(kDark));
    const ChildResult none = alone.Finish();
    CHECK(none.Status == 1);
    CHECK(none.Err.find("no LED matrix is left to play to") != std::string::npos);
}

// Starts with no device at all, then lets one come and go and a second one follow, all within a
// single play.
TEST_CASE("with --wait a play waits for its first matrix, and goes on while none is there")
{
    FakeHidraw fake;
    ChildProcess play(kLedsctl, {"play", "-", "--wait", "30"}, static_cast<uid_t>(-1), true);
    play.Input(Line(kF)); // read once a matrix is there
    FakeHidraw::Device first = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    CHECK(Frames(Receive(fake, first, 9), 9) == std::vector<Rows>{kF});
    fake.Unplug(first);
    // Sent while no matrix is there. The play must take the line and go on, neither ending nor
    // reporting an error.
    play.Input(Line(kFull)); // to no matrix
    // The next one to come gets the frames that follow.
    FakeHidraw::Device second = fake.Plug(device::kLedMatrix.VendorId, 0x0141, descriptors::kMatrix);
    std::vector<Rows> got;
    int sent = 0;
    // Numbered frames are sent until the second matrix shows a first one. The limit of 200 also
    // keeps the number within the one byte that is read back below.
    for (; sent < 200 && got.empty();) {
        play.Input(Line(Numbered(++sent)));
        got = Frames(fake.Written(second, 0), 9);
        if (got.empty()) // not opened yet: a node not open reads as nothing at once
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Collects the reports still under way, until the last number sent has arrived or ten tries
    // are over.
    for (int i = 0; i < 10 && !got.empty() && got.back() != Numbered(sent); ++i) {
        const std::vector<Rows> more = Frames(Receive(fake, second, 9), 9);
        got.insert(got.end(), more.begin(), more.end());
    }
    // It may come in time for the frame shown to none.
    if (!got.empty() && got.front() == kFull)
        got.erase(got.begin());
    REQUIRE(!got.empty());
    // The first row of a numbered frame is its number, which tells where the second matrix joined.
    // From there to the last one sent, none may be missing.
    const int joined = got.front()[0];
    std::vector<Rows> expected;
    for (int n = joined; n <= sent; ++n)
        expected.push_back(Numbered(n));
    CHECK(got == expected);
    const ChildResult result = play.Finish();
    CHECK(result.Status == 0);
    CHECK(result.Err == "ledsctl: /dev/hidraw0 was pulled out; the play goes on without it\n");
}

// The failing matrix stays plugged in, so this is no removal: the play serves the others to the
// end, but its status still has to report the failure.
TEST_CASE("a matrix whose writes fail is left out with one line, the others served, and the play exits 4")
{
    LedsctlDevices devices;
    Folder folder;
    // Has to be set before the play starts, so that the very first report to the short matrix
    // fails.
    devices.Fake.FailWrites(devices.Short, EIO);
    const std::vector<Rows> frames{kF, kFull, kDark};
    const ChildResult result =
        RunChild(kLedsctl,
                 {"play", folder.File("three.txt", Line(kF, " @30") + Line(kFull, " @30") + Line(kDark, " @30"))});
    CHECK(result.Status == 4);
    const std::string line = "ledsctl: /dev/hidraw0: write failed: I/O error; the play goes on without it\n";
    // rfind with position 0 only tests whether the text begins with the line. What follows it is
    // handed on to CheckPlayed as the rest of the messages.
    REQUIRE(result.Err.rfind(line, 0) == 0);
    CheckPlayed(Frames(devices.Fake.Written(devices.Long, 17 * 3), 17), frames, result.Err.substr(line.size()));
    CHECK(devices.Fake.Written(devices.Short, 0).empty());
}

// The signal is sent once the first matrix has two reports, so it arrives in the middle of the
// play. What both matrices got is then checked for whole reports, order and a proper last frame.
TEST_CASE("SIGINT and SIGTERM end a play after a whole frame; --clear-on-exit darkens the matrices")
{
    LedsctlDevices devices;
    Folder folder;
    // 200 frames of 50 ms last ten seconds, far more than the two frames waited for, so the signal
    // finds the play still running.
    std::string long_play;
    for (int i = 1; i <= 200; ++i)
        long_play += Line(Numbered(i), " @50");
    const std::string file = folder.File("long.txt", long_play);
    for (const int signal : {SIGINT, SIGTERM}) {
        CAPTURE(signal);
        // Each signal takes one variant: SIGINT with --clear-on-exit, SIGTERM without it.
        const bool clear = signal == SIGINT;
        std::vector<std::string> arguments{"play", file};
        if (clear)
            arguments.push_back("--clear-on-exit");
        ChildProcess play(kLedsctl, arguments);
        Bytes shortGot = Receive(devices.Fake, devices.Short, 18);
        REQUIRE(shortGot.size() >= 18);
        kill(play.Pid(), signal);
        const ChildResult result = play.Finish();
        // That is 130 for SIGINT and 143 for SIGTERM, the numbers a shell gives for a program
        // ended by them.
        CHECK(result.Status == 128 + signal); // ended by the signal, as without the handler
        CHECK(result.Err.find("pulled out") == std::string::npos);
        // Finish has returned, so nothing more can be written and the rest can be taken in one
        // read.
        const Bytes rest = devices.Fake.Written(devices.Short, 0);
        shortGot.insert(shortGot.end(), rest.begin(), rest.end());
        const Bytes longGot = devices.Fake.Written(devices.Long, 0, std::chrono::milliseconds(200));
        // Whole reports only, the frames in the file's order, and the dark one last.
        for (const auto& [got, length] : {std::pair{shortGot, std::size_t{9}}, std::pair{longGot, std::size_t{17}}}) {
            // A remainder would mean a report cut off in the middle by the signal.
            CHECK(got.size() % length == 0);
            std::vector<Rows> frames = Frames(got, length);
            // With --clear-on-exit there must be a numbered frame and the dark one; without it one
            // frame is enough.
            REQUIRE(frames.size() >= (clear ? 2u : 1u));
            if (clear) {
                CHECK(frames.back() == kDark);
                // The dark frame has no number, so it is taken off before the order is checked.
                frames.pop_back();
            }
            // In order, from the first; one skipped while the machine was busy leaves a gap.
            CHECK(frames.front() == Numbered(1));
            for (std::size_t i = 1; i < frames.size(); ++i)
                CHECK(frames[i][0] > frames[i - 1][0]);
            // The file's last frame is number 200; a play that reached it would have ignored the
            // signal.
            CHECK(frames.back()[0] < 200);
        }
    }
}

TEST_CASE("identify blinks the one matrix, then shows what it read from it, or dark")
{
    LedsctlDevices devices;
    std::vector<Rows> blinks;
    // Four times lit and dark make 8 reports. The frame left showing is the ninth, hence 17 * 9
    // and 9 * 9 bytes below.
    for (int i = 0; i < 4; ++i) {
        blinks.push_back(kFull);
        blinks.push_back(kDark);
    }
    // Queued before identify starts, so that its read of the matrix finds a pattern to put back.
    devices.Fake.Feed(devices.Long, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81});
    const ChildResult found = RunChild(kLedsctl, {"identify", "--device", "/dev/hidraw1"});
    CHECK(found.Status == 0);
    CHECK(found.Err.empty());
    std::vector<Rows> expected = blinks;
    expected.push_back({0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81});
    CHECK(Frames(devices.Fake.Written(devices.Long, 17 * 9), 17) == expected);
    CHECK(devices.Fake.Written(devices.Short, 0).empty());

    // A matrix that sends nothing is left dark.
    const ChildResult silent = RunChild(kLedsctl, {"identify", "--device", "/dev/hidraw0"});
    CHECK(silent.Status == 0);
    // The blinks are the same for a silent matrix; only the closing frame differs.
    expected.back() = kDark;
    CHECK(Frames(devices.Fake.Written(devices.Short, 9 * 9), 9) == expected);

    CHECK(RunChild(kLedsctl, {"identify", "--device", "/dev/hidraw2"}).Status == 2);
    CHECK(RunChild(kLedsctl, {"identify", "--device", "/dev/hidraw7"}).Status == 1);
    CHECK(devices.NothingWritten());
}

// Runs ledsctl through a shell, "$0" being ledsctl and "$@" its arguments.
ChildProcess Shelled(const std::string& script, const std::vector<std::string>& arguments, bool pipeInput = false)
{
    // With -c, bash takes the first word after the script as "$0" and the rest as "$@", so
    // arguments with spaces or quotes reach ledsctl unchanged.
    std::vector<std::string> shell = {"-c", script, kLedsctl};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    // Names bash and not sh because one of the scripts uses pipefail, which not every sh has.
    return ChildProcess("/bin/bash", shell, static_cast<uid_t>(-1), pipeInput);
}

// Each case brings the play into a long wait, pulls out its only matrix and allows a few seconds
// for the end. An end that came only with the next frame or line would be too late in all of them.
TEST_CASE("a play whose last matrix is pulled out ends at once, in a long hold too")
{
    Folder folder;
    // 3600000 ms is one hour. The full frame after it must never be reached.
    const std::string held = folder.File("held.txt", Line(kF, " @3600000") + Line(kFull));
    const struct {
        const char* Name;
        std::vector<std::string> Arguments;
        bool Streamed;
    } cases[] = {
        {"a frame held an hour", {"play", held}, false},
        {"the same, to be darkened", {"play", held, "--clear-on-exit"}, false},
        {"a stream that waits for its next line", {"play", "-"}, true},
        {"a message that scrolls forever", {"text", "Hi", "--speed", "1", "--loop"}, false},
    };
    for (const auto& c : cases) {
        CAPTURE(std::string(c.Name));
        // A fresh set of devices for each case, so the matrix is /dev/hidraw0 every time, as the
        // message expects.
        FakeHidraw fake;
        FakeHidraw::Device matrix = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
        // Plays no part in the output; it is there so that its removal can provide the later
        // event.
        FakeHidraw::Device stranger = fake.Plug(0x07C1, 0x0140, descriptors::kMatrix);
        ChildProcess play(kLedsctl, c.Arguments, static_cast<uid_t>(-1), c.Streamed);
        if (c.Streamed)
            play.Input(Line(kF));
        // Once the first frame has arrived, the play is in its long wait and the removal cannot
        // come too early.
        REQUIRE(Receive(fake, matrix, 9).size() == 9);
        fake.Unplug(matrix);
        // umockdev sends the removal's event before it takes the device out
        // of sysfs, so a scan at that event may list it still (udev's event
        // comes after): the next event, another device's, comes after both.
        fake.Unplug(stranger);
        const ChildResult result = play.Finish(10); // not an hour
        CHECK(result.Status == 1);
        // Two lines in this order: the matrix that went, then the reason for the end.
        CHECK(result.Err == "ledsctl: /dev/hidraw0 was pulled out\nledsctl: no LED matrix is left to play to\n");
    }
}

TEST_CASE("messages that cannot be written end no play and keep --clear-on-exit")
{
    Folder folder;
    std::string frames;
    // 40 frames of 25 ms last one second, time enough to pull out a matrix while the play runs.
    for (int i = 1; i <= 40; ++i)
        frames += Line(Numbered(i), " @25");
    const std::string file = folder.File("second.txt", frames);
    // In the first script the order of the redirections matters: standard error goes to the pipe
    // first, and only then is standard output sent to /dev/null. `true` exits without reading, and
    // pipefail makes the play's status count when it is not 0. In the other two, exec puts the
    // play in the shell's place, so its status is the one seen.
    const struct {
        const char* Name;
        std::string Script; // the play's status is the script's
    } cases[] = {
        {"standard error a pipe nobody reads", "set -o pipefail; \"$0\" \"$@\" 2>&1 >/dev/null | true"},
        {"standard error closed", "exec \"$0\" \"$@\" 2>&-"},
        {"standard error full", "exec \"$0\" \"$@\" 2>/dev/full"},
    };
    for (const auto& c : cases) {
        CAPTURE(std::string(c.Name));
        LedsctlDevices devices;
        ChildProcess play = Shelled(c.Script, {"play", file, "--clear-on-exit"});
        // Both matrices have to be open and served before one is pulled out; otherwise there would
        // be no message to fail.
        REQUIRE(Receive(devices.Fake, devices.Short, 9).size() == 9);
        REQUIRE(Receive(devices.Fake, devices.Long, 17).size() == 17);
        // Its line, "pulled out", has nowhere to go.
        devices.Fake.Unplug(devices.Short);
        const ChildResult result = play.Finish();
        CHECK(result.Status == 0);
        const std::vector<Rows> got = Frames(devices.Fake.Written(devices.Long, 0), 17);
        REQUIRE(!got.empty());
        CHECK(got.back() == kDark);
        // The first frame was already taken above, so two more mean at least one frame after it
        // and then the dark one. The failed message has neither stopped the play nor cost it the
        // clearing.
        CHECK(got.size() >= 2);
    }
}

TEST_CASE("identify speaks of identify, and a matrix that cannot blink is refused as set refuses it")
{
    FakeHidraw fake;
    FakeHidraw::Device matrix = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    FakeHidraw::Device mute = fake.Plug(device::kLedMatrix.VendorId, 0x0141, RecordedBytes("led_matrix_input_only"));
    FakeHidraw::Device several =
        fake.Plug(device::kLedMatrix.VendorId, 0x0142, RecordedBytes("led_matrix_two_output_ids"));
    // Nodes are numbered in the order of plugging in, so these are `mute` and `several`;
    // /dev/hidraw0 is the good matrix used further down.
    for (const char* node : {"/dev/hidraw1", "/dev/hidraw2"}) {
        CAPTURE(node);
        // fill's own refusal is the expectation, so a new wording of it needs no change here. The
        // search for "nothing sent" keeps two empty messages from passing as equal.
        const ChildResult set = RunChild(kLedsctl, {"fill", "--device", node});
        const ChildResult identify = RunChild(kLedsctl, {"identify", "--device", node});
        CHECK(identify.Status == 2);
        CHECK(identify.Status == set.Status);
        CHECK(identify.Err == set.Err);
        CHECK(identify.Err.find(": nothing sent\n") != std::string::npos);
    }
    CHECK(fake.Written(mute, 0).empty());
    CHECK(fake.Written(several, 0).empty());

    ChildProcess blinking(kLedsctl, {"identify", "--device", "/dev/hidraw0"});
    // The first report shows that the blinking has begun, so the removal falls in the middle of
    // it.
    REQUIRE(Receive(fake, matrix, 9).size() == 9);
    fake.Unplug(matrix);
    const ChildResult pulled = blinking.Finish();
    CHECK(pulled.Status == 1);
    CHECK(pulled.Err == "ledsctl: /dev/hidraw0 was pulled out before identify was done\n");
}

// The device is plugged in as a matrix but its node answers with another vendor and product. fill
// sets the status and the line that every other command must then repeat.
TEST_CASE("a matrix another device answers for is not gone: play, identify and set say the same")
{
    FakeHidraw fake;
    FakeHidraw::Device matrix = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    // Done before any command runs, so none of them ever sees the matrix answer for itself.
    fake.AnswerAs(matrix, {3, 0x046D, 0xC077, "usb-0000:00:14.0-2/input0"});
    Folder folder;
    const std::string file = folder.File("two.txt", Line(kF) + Line(kFull));
    const ChildResult set = RunChild(kLedsctl, {"fill"});
    CHECK(set.Status == 3);
    CHECK(set.Err == "ledsctl: /dev/hidraw0: another device answers there\n");
    // The type is written out because a range-for cannot work out nested braces by itself.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"play", file},
             {"play", file, "--wait", "5"}, // it plays on while none is there, and reaches none
             {"image", folder.File("f.pbm", "P1 8 8\n" + std::string(64, '1'))},
             {"identify", "--device", "/dev/hidraw0"},
             {"fill", "--device", "/dev/hidraw0"}}) {
        CAPTURE(arguments.back());
        const ChildResult result = RunChild(kLedsctl, arguments);
        CHECK(result.Status == set.Status);
        CHECK(result.Err == set.Err);
    }
    // One check for all the commands: none may have sent a report to a device that is not the
    // matrix.
    CHECK(fake.Written(matrix, 0).empty());
}

TEST_CASE("standard input that cannot be read, or holds no frame, is refused as a file would be")
{
    LedsctlDevices devices;
    Folder folder;
    const std::string empty = folder.File("empty.txt", "");
    // The scripts differ in what a read of standard input meets: a closed descriptor, a folder, an
    // end at once from /dev/null, only comments and empty lines, and a pipe whose writer ends
    // without a word. The first two are read errors and carry the system's text; the others are
    // inputs without a frame.
    const struct {
        std::string Script;
        std::string Err;
    } cases[] = {
        {"exec \"$0\" \"$@\" 0<&-", "ledsctl: standard input: Bad file descriptor\n"},
        {"exec \"$0\" \"$@\" <" + folder.Path, "ledsctl: standard input: Is a directory\n"},
        {"exec \"$0\" \"$@\" </dev/null", "ledsctl: standard input: holds no frame\n"},
        {"printf '# nothing\\n\\n' | \"$0\" \"$@\"", "ledsctl: standard input: holds no frame\n"},
        {"false | \"$0\" \"$@\"", "ledsctl: standard input: holds no frame\n"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.Script);
        // No pipe is asked for, since each script arranges standard input itself.
        const ChildResult result = Shelled(c.Script, {"play", "-"}).Finish();
        CHECK(result.Status == 2);
        CHECK(result.Err == c.Err);
    }
    // The same as a file without a frame.
    const ChildResult file = RunChild(kLedsctl, {"play", empty});
    CHECK(file.Status == 2);
    // The same words as for standard input, with the file's path in its place.
    CHECK(file.Err == "ledsctl: " + empty + ": holds no frame\n");
    CHECK(devices.NothingWritten());
}

int main(int argc, char* argv[])
{
    // Checked before any test runs, as the emulated devices exist only under the wrapper. 77 is
    // the status that harnesses such as Automake's and Meson's count as skipped, so a plain run is
    // neither a pass nor a failure.
    if (!FakeHidraw::InMockEnvironment()) {
        std::fprintf(stderr, "not under umockdev-wrapper: skipped\n");
        return 77;
    }
    std::signal(SIGPIPE, SIG_IGN); // a play that ended early must not end the test as well
    return doctest::Context(argc, argv).run();
}
