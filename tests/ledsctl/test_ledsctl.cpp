// ledsctl end to end: the real command, run as a child process against
// emulated hidraw devices (umockdev), and the bytes each device received.

#include "tests/support/fake_hidraw.h"
#include "tests/ledsctl/ledsctl_devices.h"
#include "tests/support/child_process.h"
#include "tests/support/led_reports.h"
#include "device/led_matrix.h"

#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using Bytes = std::vector<std::uint8_t>;

namespace {

// Runs the built command as a child process against emulated hidraw nodes and compares its exit
// status, its two output streams and the bytes the nodes received. A test plugs in its devices
// first; then RunChild runs a command to its end, or ChildProcess leaves it running while the test
// plugs, unplugs or feeds a device. WaitsInPoll comes before such a change, so that it falls into
// the command's wait and not into its start-up, and Finish collects the result. Devices often
// outlive several runs, and each comparison expects only the bytes of the latest one. Without the
// mock environment main runs no test.
const std::string kLedsctl = LEDSCTL_PATH;

// Waits, at most ten seconds, until the process sleeps in poll(): it has
// listed the devices and now waits for a change notice.
bool WaitsInPoll(pid_t pid)
{
    // The steady clock keeps the ten seconds true even if the wall clock is set meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // The kernel names here the function in which the process sleeps. The text describes the
        // moment of reading, so the file is opened afresh in each round.
        std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
        std::string where;
        wchan >> where;
        // A part of the name is enough, since kernels differ in the whole of it: do_poll and
        // poll_schedule_timeout both match.
        if (where.find("poll") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Callers wrap this in REQUIRE, so a command that does not get to its wait stops the test here
    // instead of meeting a device change too early.
    return false;
}

// A copy of a program in a fresh folder that anyone may enter, removed
// with the folder at the end.
struct PublicCopy {
    // The order matters: the folder must exist before the copy, and the copy before its mode can
    // be widened. A failed REQUIRE or a filesystem exception ends the constructor, and the
    // destructor does not run then.
    explicit PublicCopy(const std::filesystem::path& program)
    {
        namespace fs = std::filesystem;
        // mkdtemp needs the six X at the end and overwrites them in place with the name it chose,
        // hence a string of its own with writable data.
        std::string folder = (fs::temp_directory_path() / "ledsctl-XXXXXX").string();
        REQUIRE(mkdtemp(folder.data()) != nullptr);
        Folder = folder;
        Program = (Folder / program.filename()).string();
        fs::copy_file(program, Program);
        // mkdtemp makes the folder with mode 0700, which would keep another user out. Without
        // perm_options the mode is replaced as a whole, giving 0755.
        fs::permissions(Folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        // Here the bits are added to what the copy has, so the owner's bits stay: 0700 becomes
        // 0755.
        fs::permissions(Program,
                        fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::add);
    }
    ~PublicCopy() { std::filesystem::remove_all(Folder); }
    // The object owns the folder on disk. A second object with the same path would remove it while
    // the first still runs the program, so copying is ruled out.
    PublicCopy(const PublicCopy&) = delete;
    PublicCopy& operator=(const PublicCopy&) = delete;

    std::filesystem::path Folder;
    std::string Program;
};

} // namespace

// The columns are tab-separated: node, vendor and product ID, usage page and usage, input report
// length, output report length, state. The lengths include the report ID byte, so eight rows make
// 9, and 17 leaves eight bytes beyond the rows.
TEST_CASE("list prints one line per matrix, and --all every collection")
{
    LedsctlDevices devices;
    const ChildResult matrices = RunChild(kLedsctl, {"list"});
    CHECK(matrices.Status == 0);
    CHECK(matrices.Out == "/dev/hidraw0\t07c0:0140\tff00:0080\t9\t9\tok\n"
                          "/dev/hidraw1\t07c0:0141\tff00:0080\t9\t17\tok\n");
    CHECK(matrices.Err.empty());

    const ChildResult all = RunChild(kLedsctl, {"list", "--all"});
    CHECK(all.Status == 0);
    // The extra line has the same usage and lengths as the first matrix and differs in its vendor
    // ID, 07c1 against 07c0. It is the whole difference that --all makes here.
    CHECK(all.Out == matrices.Out + "/dev/hidraw2\t07c1:0140\tff00:0080\t9\t9\tok\n");
    CHECK(devices.NothingWritten());
}

TEST_CASE("without a matrix, each command says so and exits 1")
{
    FakeHidraw fake;
    // A device with a matrix's descriptor but another vendor ID: the descriptor alone must not
    // make it count as a matrix.
    FakeHidraw::Device stranger = fake.Plug(0x07C1, 0x0140, descriptors::kMatrix);
    // The rows given to set are valid, so the command gets past its argument checks to the scan.
    // The last case takes the path through --wait and must end with the same message after its
    // second.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"list"}, {"clear"}, {"read"}, {"set", "0102040810204080"}, {"list", "--wait", "1"}}) {
        CAPTURE(arguments.front());
        const ChildResult result = RunChild(kLedsctl, arguments);
        CHECK(result.Status == 1);
        CHECK(result.Out.empty());
        CHECK(result.Err.find("no LED matrix found") != std::string::npos);
    }
    CHECK(fake.Written(stranger, 0).empty());
}

TEST_CASE("set, clear and fill send one report to every matrix, each its output length")
{
    const struct {
        std::vector<std::string> Arguments;
        // The arrays behind these lists live as long as `cases`, because they are bound while the
        // aggregate is initialized. Assigning a list to the member later would leave it dangling.
        std::initializer_list<std::uint8_t> Rows;
    } cases[] = {
        {{"set", "01", "02", "04", "08", "10", "20", "40", "80"}, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
        {{"set", "0102040810204080"}, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
        {{"set", "a", "Bc", "0", "ff", "7", "e1", "00", "5"}, {0x0A, 0xBC, 0x00, 0xFF, 0x07, 0xE1, 0x00, 0x05}},
        {{"set", "--", "a5a5a5a5a5a5a5a5"}, {0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5}},
        {{"fill"}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {{"clear"}, {}},
    };
    LedsctlDevices devices;
    // The cases cover rows as eight values or one run of 16 digits, single digits (\"a\" is 0x0A),
    // mixed case, and -- before the rows. clear has an empty row list, which ReportBytes turns
    // into a report of zeros.
    for (const auto& c : cases) {
        CAPTURE(c.Arguments.back());
        const ChildResult result = RunChild(kLedsctl, c.Arguments);
        CHECK(result.Status == 0);
        CHECK(result.Err.empty());
        // The first byte is the report ID, 0 for these matrices, and the eight rows follow: 1 + 8
        // = 9 bytes.
        CHECK(devices.Fake.Written(devices.Short, 9) == ReportBytes(c.Rows, 9));
        CHECK(devices.Fake.Written(devices.Long, 17) == ReportBytes(c.Rows, 17)); // zeros beyond row 8
        CHECK(devices.Fake.Written(devices.Stranger, 0).empty());
    }
}

TEST_CASE("set goes on past a matrix whose write fails, and exits 4")
{
    LedsctlDevices devices;
    // The failing matrix is /dev/hidraw0, listed before the long one. So the bytes expected at the
    // long one below show that the loop went on after the failure, and status 4 that a failure
    // among served matrices is still reported.
    devices.Fake.FailWrites(devices.Short, EIO);
    const ChildResult result = RunChild(kLedsctl, {"fill"});
    CHECK(result.Status == 4);
    CHECK(result.Err == "ledsctl: /dev/hidraw0: write failed: I/O error\n");
    CHECK(devices.Fake.Written(devices.Long, 17) == ReportBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 17));
}

TEST_CASE("--device picks the one matrix, and refuses what is not one")
{
    LedsctlDevices devices;
    // Both spellings of an option with a value, as two words and joined by an equals sign, must
    // pick the same node.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"fill", "--device", "/dev/hidraw1"}, {"fill", "--device=/dev/hidraw1"}}) {
        CAPTURE(arguments.back());
        CHECK(RunChild(kLedsctl, arguments).Status == 0);
        CHECK(devices.Fake.Written(devices.Long, 17) ==
              ReportBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 17));
        CHECK(devices.Fake.Written(devices.Short, 0).empty());
    }

    const ChildResult stranger = RunChild(kLedsctl, {"fill", "--device", "/dev/hidraw2"});
    // Two different refusals: a node that exists but is no matrix is a wrong argument, status 2,
    // while a path where nothing is listed is a missing matrix, status 1, and the message offers
    // the listed ones.
    CHECK(stranger.Status == 2);
    CHECK(stranger.Err == "ledsctl: /dev/hidraw2 is not an LED matrix\n");
    const ChildResult absent = RunChild(kLedsctl, {"clear", "--device", "/dev/hidraw7"});
    CHECK(absent.Status == 1);
    CHECK(absent.Err == "ledsctl: no LED matrix at /dev/hidraw7 (ledsctl list lists /dev/hidraw0, /dev/hidraw1)\n");
    CHECK(devices.NothingWritten());
}

TEST_CASE("--device takes any path to a listed node, as a udev rule's symlink gives it")
{
    LedsctlDevices devices;
    // Links as a SYMLINK+= rule makes them: relative, beside the node.
    REQUIRE(symlink("hidraw1", devices.Fake.RootPath("/dev/leds-long").c_str()) == 0);
    // This link leads to a node that exists but is not a matrix, so following it must end in the
    // refusal and not in \"no LED matrix\".
    REQUIRE(symlink("hidraw2", devices.Fake.RootPath("/dev/leds-stranger").c_str()) == 0);
    const struct {
        std::string Path;
        int Status;
        std::string Err;
    } cases[] = {
        {"/dev/leds-long", 0, ""},
        {"/dev/../dev/hidraw1", 0, ""},
        {"/dev//hidraw1", 0, ""},
        {"/dev/./hidraw1", 0, ""},
        {"/dev/leds-stranger", 2, "ledsctl: /dev/leds-stranger is not an LED matrix\n"},
        {"/dev/hidraw1/", 2,
         "ledsctl: --device \"/dev/hidraw1/\" ends in /: a device node is no folder\n"
         "Try 'ledsctl --help'.\n"},
        {"/dev/leds-none", 1,
         "ledsctl: no LED matrix at /dev/leds-none (ledsctl list lists /dev/hidraw0, /dev/hidraw1)\n"},
    };
    // The messages repeat the path as it was typed, not the node it resolves to. The first four
    // spellings all lead to /dev/hidraw1.
    for (const auto& c : cases) {
        CAPTURE(c.Path);
        const ChildResult result = RunChild(kLedsctl, {"fill", "--device", c.Path});
        CHECK(result.Status == c.Status);
        CHECK(result.Err == c.Err);
        // The second argument is the number of bytes to expect: 17 where the command succeeds, 0
        // where it is refused. The comparison then covers the content as well.
        CHECK(devices.Fake.Written(devices.Long, c.Status == 0 ? 17 : 0) ==
              (c.Status == 0 ? ReportBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 17) : Bytes{}));
        CHECK(devices.Fake.Written(devices.Short, 0).empty());
        CHECK(devices.Fake.Written(devices.Stranger, 0).empty());
    }
}

TEST_CASE("read prints the first matrix's report, and a silent one ends at the timeout")
{
    LedsctlDevices devices;
    // The long matrix is fed first although it is listed second. The answer below must come from
    // /dev/hidraw0, so the order of the nodes decides and not the order in which reports arrived.
    devices.Fake.Feed(devices.Long, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
    devices.Fake.Feed(devices.Short, {0xA5, 0x5A, 0x00, 0xFF, 0x01, 0x02, 0x03, 0x0c});
    const ChildResult first = RunChild(kLedsctl, {"read"});
    CHECK(first.Status == 0);
    // Two upper-case digits per row, whatever the value: 0x0c is printed as 0C, 0x01 as 01. The
    // report ID is not part of the line.
    CHECK(first.Out == "A5 5A 00 FF 01 02 03 0C\n");

    const ChildResult named = RunChild(kLedsctl, {"read", "--device", "/dev/hidraw1"});
    CHECK(named.Status == 0);
    CHECK(named.Out == "11 22 33 44 55 66 77 88\n");

    // A short report: the rows it leaves out read as 00.
    devices.Fake.Feed(devices.Short, {0x81, 0x42});
    CHECK(RunChild(kLedsctl, {"read"}).Out == "81 42 00 00 00 00 00 00\n");

    // Nothing fed to the first matrix: no report within the bound, and the
    // second one, which has a report waiting, is not tried.
    devices.Fake.Feed(devices.Long, {0x99, 0, 0, 0, 0, 0, 0, 0});
    const ChildResult silent = RunChild(kLedsctl, {"read", "--timeout", "200"});
    CHECK(silent.Status == 1);
    CHECK(silent.Out.empty());
    CHECK(silent.Err == "ledsctl: /dev/hidraw0 sent no report within 200 ms\n");
    // The report fed before the silent run is still there to be read, which shows that the run
    // left the second matrix alone.
    CHECK(RunChild(kLedsctl, {"read", "--device", "/dev/hidraw1"}).Out == "99 00 00 00 00 00 00 00\n");
    CHECK(devices.NothingWritten());
}

TEST_CASE("--wait follows a matrix plugged in after the start, and runs out")
{
    FakeHidraw fake;
    ChildProcess waiting(kLedsctl, {"set", "--wait", "20", "0102040810204080"});
    // Plugging in before this point could let the first scan find the matrix, and the test would
    // pass without the wait being used at all.
    REQUIRE(WaitsInPoll(waiting.Pid()));
    FakeHidraw::Device late = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    const ChildResult served = waiting.Finish();
    CHECK(served.Status == 0);
    CHECK(fake.Written(late, 9) == ReportBytes({0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, 9));

    // The named device is waited for, not any matrix.
    const ChildResult runsOut = RunChild(kLedsctl, {"clear", "--wait=1", "--device", "/dev/hidraw5"});
    CHECK(runsOut.Status == 1);
    // The matrix plugged in above is still there, so a wait that took any matrix would have
    // cleared it and written nine bytes.
    CHECK(fake.Written(late, 0).empty());
}

// Runs ledsctl through the shell with `redirect` applied to it.
ChildResult RunRedirected(const std::string& redirect, const std::vector<std::string>& arguments)
{
    // The shell takes the word after the script as $0 and the rest as $@, so the script becomes,
    // for instance, exec \"$0\" \"$@\" >/dev/full. The quotes keep arguments whole; only
    // `redirect` is read as shell text. With exec the command replaces the shell, so the status is
    // the command's own.
    std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" " + redirect, kLedsctl};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    return RunChild("/bin/sh", shell);
}

TEST_CASE("output that cannot be written is a failure, and never reaches a device")
{
    LedsctlDevices devices;
    const struct {
        std::string Redirect;
        // Two ways to lose the output: /dev/full accepts the open and fails the write with ENOSPC,
        // while >&- leaves descriptor 1 closed, so that a write fails with EBADF.
        std::string Reason;
    } outputs[] = {{">/dev/full", "No space left on device"}, {">&-", "Bad file descriptor"}};
    // Told once, with the reason, however much was written before the loss.
    const std::vector<std::vector<std::string>> commands = {{"list"},
                                                            {"list", "--all"},
                                                            {"--help"},
                                                            {"--version"},
                                                            {"read"},
                                                            {"text", "Hi", "--frames"},
                                                            {"text", std::string(200, 'W'), "--frames"}};
    for (const auto& output : outputs) {
        for (const auto& arguments : commands) {
            CAPTURE(output.Redirect);
            CAPTURE(arguments.back());
            // read needs a report to print. Without one it would end with status 1 for a silent
            // matrix and not get as far as its output.
            devices.Fake.Feed(devices.Short, {0x81, 0, 0, 0, 0, 0, 0, 0x18});
            const ChildResult result = RunRedirected(output.Redirect, arguments);
            CHECK(result.Status == 4);
            // Compared as a whole, so a second message for the same loss, or one from another
            // layer, fails the test.
            CHECK(result.Err == "ledsctl: standard output: " + output.Reason + "\n");
        }
    }
    // With descriptor 1 closed, the next file opened gets the lowest free number, which may be 1.
    // If that file were a device node, text meant for standard output would land in the matrix.
    CHECK(devices.NothingWritten());

    // Without standard input and error, set still serves every matrix.
    const ChildResult closed = RunRedirected("<&- 2>&-", {"fill"});
    // Descriptors 0 and 2 are free here, so a node opened by the command may get one of them. The
    // exact bytes below show that this neither stops the reports nor mixes messages into them.
    CHECK(closed.Status == 0);
    CHECK(devices.Fake.Written(devices.Short, 9) == ReportBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 9));
    CHECK(devices.Fake.Written(devices.Long, 17) == ReportBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 17));
}

TEST_CASE("a matrix gone between the scan and the open counts as not there")
{
    LedsctlDevices devices;
    // The node goes, its entry stays listed: what a matrix pulled out
    // between the scan and the open looks like.
    REQUIRE(unlink(devices.Fake.RootPath("/dev/hidraw0").c_str()) == 0);
    const ChildResult partly = RunChild(kLedsctl, {"fill"});
    // One matrix is gone and the other served, which makes status 4. Once both are gone, below,
    // nothing was served and the status is 1, as with no matrix at all.
    CHECK(partly.Status == 4);
    CHECK(partly.Err == "ledsctl: /dev/hidraw0: gone\n");
    CHECK(devices.Fake.Written(devices.Long, 17) == ReportBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 17));

    REQUIRE(unlink(devices.Fake.RootPath("/dev/hidraw1").c_str()) == 0);
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"fill"}, {"read"}, {"read", "--device", "/dev/hidraw1"}}) {
        CAPTURE(arguments.size());
        const ChildResult none = RunChild(kLedsctl, arguments);
        CHECK(none.Status == 1);
        // Only the start and the end of the message are checked, since the cases without --device
        // may name either node.
        CHECK(none.Err.find("ledsctl: /dev/hidraw") != std::string::npos);
        CHECK(none.Err.find(": gone\n") != std::string::npos);
        CHECK(none.Err.find("I/O error") == std::string::npos);
    }
    CHECK(devices.NothingWritten());

    // With --wait the command goes on waiting, and serves the matrix that comes.
    ChildProcess waiting(kLedsctl, {"fill", "--wait", "20"});
    // Both vanished nodes are still listed at this point. Reaching poll() means the command has
    // got past them and waits for a new one.
    REQUIRE(WaitsInPoll(waiting.Pid()));
    FakeHidraw::Device late = devices.Fake.Plug(device::kLedMatrix.VendorId, 0x0142, descriptors::kMatrix);
    const ChildResult served = waiting.Finish();
    CHECK(served.Status == 0);
    CHECK(devices.Fake.Written(late, 9) == ReportBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 9));
}

TEST_CASE("a matrix pulled out during read is gone, not an I/O error")
{
    FakeHidraw fake;
    // The timeout of 20 s is longer than the ten that WaitsInPoll may take, so the read is still
    // pending when the matrix goes. With --wait the command looks for another matrix for one
    // second, then ends with the same status.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"read", "--timeout", "20000"}, {"read", "--timeout", "20000", "--wait", "1"}}) {
        CAPTURE(arguments.size());
        // Plugged in afresh in each round, since the previous round has unplugged its matrix. The
        // check below counts on the node being /dev/hidraw0 both times.
        FakeHidraw::Device matrix = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
        ChildProcess reading(kLedsctl, arguments);
        REQUIRE(WaitsInPoll(reading.Pid()));
        fake.Unplug(matrix);
        const ChildResult result = reading.Finish();
        CHECK(result.Status == 1);
        CHECK(result.Out.empty());
        // The message must be at the very start, but more may follow it, as after a wait that has
        // run out.
        CHECK(result.Err.find("ledsctl: /dev/hidraw0: gone\n") == 0);
    }
}

// Whether the process has ended (and waits to be reaped).
bool Ended(pid_t pid)
{
    // A child that has ended keeps its entry in /proc as a zombie until its parent collects its
    // status. The caller does that later, in Finish.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The program name stands in parentheses and may itself hold spaces or parentheses, so the
    // last closing one marks its end. The state letter is two further on: in \"42 (ledsctl) Z 1\"
    // the parenthesis is at 11 and the Z at 13.
    const std::size_t state = line.rfind(')') + 2;
    // An empty line means the entry could not be read, as when the process is no longer there.
    // That counts as ended too.
    return line.empty() || (state < line.size() && line[state] == 'Z');
}

TEST_CASE("read --timeout bounds the whole command: the next matrix tried gets what the first left of it")
{
    using namespace std::chrono_literals;
    LedsctlDevices devices; // neither matrix reports, at first
    // Taken before the child starts, so the time the child needs to start falls within the test's
    // measure.
    const auto start = std::chrono::steady_clock::now();
    ChildProcess reading(kLedsctl, {"read", "--timeout", "6000"});
    REQUIRE(WaitsInPoll(reading.Pid()));
    // Half of the 6 s is used up on the first matrix, which leaves 3 s for the second.
    std::this_thread::sleep_until(start + 3s);
    devices.Fake.Unplug(devices.Short);
    // Were the second matrix given the whole timeout again, it would wait
    // until 9 s, and take a report that comes at 8.5 s; bounded, the command
    // has ended at 6 s.
    while (!Ended(reading.Pid()) && std::chrono::steady_clock::now() < start + 8500ms)
        std::this_thread::sleep_for(20ms);
    // Fed once the command has ended or 8.5 s have passed, whichever comes first. A command that
    // kept to its bound cannot take this report; one that restarted the timeout would print it and
    // end with status 0.
    devices.Fake.Feed(devices.Long, {0x99, 0, 0, 0, 0, 0, 0, 0});
    const ChildResult result = reading.Finish();
    CHECK(result.Status == 1);
    CHECK(result.Out.empty());
    // The message names the 6000 ms the user asked for, not the 3000 or so that the second matrix
    // really had.
    CHECK(result.Err == "ledsctl: /dev/hidraw0: gone\nledsctl: /dev/hidraw1 sent no report within 6000 ms\n");
}

TEST_CASE("each matrix gets its report ID and its whole output report, or a reason")
{
    FakeHidraw fake;
    // Five matrices with different report layouts: one numbered report, a long output report, two
    // collections with an ID apiece, one collection with two output IDs, and one with no input
    // report.
    FakeHidraw::Device numbered = fake.Plug(device::kLedMatrix.VendorId, 0x0140, RecordedBytes("led_matrix_id5"));
    FakeHidraw::Device wide =
        fake.Plug(device::kLedMatrix.VendorId, 0x0141, RecordedBytes("led_matrix_65_byte_output"));
    FakeHidraw::Device pair = fake.Plug(device::kLedMatrix.VendorId, 0x0142, RecordedBytes("two_matrix_collections"));
    FakeHidraw::Device several =
        fake.Plug(device::kLedMatrix.VendorId, 0x0143, RecordedBytes("led_matrix_two_output_ids"));
    FakeHidraw::Device mute = fake.Plug(device::kLedMatrix.VendorId, 0x0144, RecordedBytes("led_matrix_output_only"));

    const ChildResult list = RunChild(kLedsctl, {"list"});
    CHECK(list.Status == 0);
    // A last column lists the report IDs and is left out where there are none. The third device
    // has two collections and so two lines with the same node; the fourth has one collection and
    // one line with both IDs. An input length of 0 marks the matrix that sends nothing.
    CHECK(list.Out == "/dev/hidraw0\t07c0:0140\tff00:0080\t9\t9\tok\t05\n"
                      "/dev/hidraw1\t07c0:0141\tff00:0080\t9\t65\tok\n"
                      "/dev/hidraw2\t07c0:0142\tff00:0080\t9\t9\tok\t01\n"
                      "/dev/hidraw2\t07c0:0142\tff00:0080\t9\t9\tok\t02\n"
                      "/dev/hidraw3\t07c0:0143\tff00:0080\t9\t9\tok\t01,02\n"
                      "/dev/hidraw4\t07c0:0144\tff00:0080\t0\t9\tok\n");

    const ChildResult fill = RunChild(kLedsctl, {"set", "0102040810204080"});
    // Status 4, because the other matrices were served. The same refusal gives status 2 below,
    // where --device names this matrix alone.
    CHECK(fill.Status == 4);
    CHECK(fill.Err == "ledsctl: /dev/hidraw3: declares several output reports (01,02) and none is known to take "
                      "the rows: nothing sent\n");
    Bytes expected = ReportBytes({0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, 9);
    expected[0] = 0x05;
    CHECK(fake.Written(numbered, 9) == expected);
    CHECK(fake.Written(wide, 65) == ReportBytes({0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, 65));
    // One node gets two whole reports, one per collection, with the same rows. They are compared
    // as one run of 9 + 9 = 18 bytes, ID 01 before ID 02.
    Bytes both = ReportBytes({0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, 9);
    both[0] = 0x01;
    Bytes second = both;
    second[0] = 0x02;
    both.insert(both.end(), second.begin(), second.end());
    CHECK(fake.Written(pair, 18) == both);
    CHECK(fake.Written(several, 0).empty());
    CHECK(fake.Written(mute, 9) == ReportBytes({0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, 9));

    const ChildResult named = RunChild(kLedsctl, {"clear", "--device", "/dev/hidraw3"});
    CHECK(named.Status == 2);
    CHECK(named.Err == "ledsctl: /dev/hidraw3: declares several output reports (01,02) and none is known to take "
                       "the rows: nothing sent\n");
    CHECK(fake.Written(several, 0).empty());

    // The numbered matrix's report, read back with its ID.
    fake.Feed(numbered, {0x05, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
    // Nine bytes were fed and eight are printed: the leading 05 is the report ID and is left out,
    // so that the first value shown is row 0.
    CHECK(RunChild(kLedsctl, {"read"}).Out == "11 22 33 44 55 66 77 88\n");
    const ChildResult silent = RunChild(kLedsctl, {"read", "--device", "/dev/hidraw4"});
    CHECK(silent.Status == 2);
    CHECK(silent.Err == "ledsctl: /dev/hidraw4: this matrix sends no reports\n");
    // Without --device, read passes over a matrix that sends nothing.
    for (FakeHidraw::Device* device : {&numbered, &wide, &pair, &several})
        fake.Unplug(*device);
    // Only the matrix without input reports is left. The message differs from the one for no
    // matrix at all, since a matrix is there but cannot be read.
    const ChildResult none = RunChild(kLedsctl, {"read"});
    CHECK(none.Status == 1);
    CHECK(none.Err == "ledsctl: no LED matrix found that sends reports\n");
}

TEST_CASE("bad arguments are usage errors that name the fault, and reach no device")
{
    // Rows are counted from 0 in the messages, so a fault in the fifth value is reported for row
    // 4. Two cases show that an unknown command is refused even beside --help or --version, and
    // the last one that a digit outside ASCII is no hex digit.
    const struct {
        std::vector<std::string> Arguments;
        std::string Message;
    } cases[] = {
        {{}, "ledsctl: no command given\n"},
        {{"blink"}, "ledsctl: unknown command \"blink\"\n"},
        {{"set", "01", "02", "04", "08", "10", "20", "40"},
         "ledsctl: set takes 8 row values (or one of 16 hex digits), not 7\n"},
        {{"set", "01", "02", "04", "08", "10", "20", "40", "80", "00"},
         "ledsctl: set takes 8 row values (or one of 16 hex digits), not 9\n"},
        {{"set", "01", "02", "04", "08", "100", "20", "40", "80"},
         "ledsctl: set: row 4 value \"100\" is not one or two hex digits\n"},
        {{"set", "01", "02", "04", "08", "1g", "20", "40", "80"},
         "ledsctl: set: row 4 value \"1g\" is not one or two hex digits\n"},
        {{"set", "01", "02", "04", "08", "+1", "20", "40", "80"},
         "ledsctl: set: row 4 value \"+1\" is not one or two hex digits\n"},
        {{"set", "010204081020408"}, "ledsctl: set: \"010204081020408\" is not 16 hex digits\n"},
        {{"set", "0102040810204080ff"}, "ledsctl: set: \"0102040810204080ff\" is not 16 hex digits\n"},
        {{"set", "0x02040810204080"}, "ledsctl: set: \"0x02040810204080\" is not 16 hex digits\n"},
        {{"clear", "--colour"}, "ledsctl: unknown option --colour\n"},
        {{"clear", "00"}, "ledsctl: clear takes no argument \"00\"\n"},
        {{"clear", "--device"}, "ledsctl: --device needs a value\n"},
        {{"clear", "--device="}, "ledsctl: --device needs a path\n"},
        {{"clear", "--all"}, "ledsctl: --all is for list only\n"},
        {{"list", "--all=yes"}, "ledsctl: --all takes no value\n"},
        {{"set", "--timeout", "5", "0102040810204080"}, "ledsctl: --timeout is for read only\n"},
        {{"read", "--timeout", "0"},
         "ledsctl: --timeout \"0\" is not a whole number of milliseconds from 1 to 3600000\n"},
        {{"read", "--timeout", "-5"},
         "ledsctl: --timeout \"-5\" is not a whole number of milliseconds from 1 to 3600000\n"},
        {{"read", "--timeout=1e3"},
         "ledsctl: --timeout \"1e3\" is not a whole number of milliseconds from 1 to 3600000\n"},
        {{"fill", "--wait", "soon"}, "ledsctl: --wait \"soon\" is not a whole number of seconds from 0 to 3600\n"},
        {{"fill", "--wait", "99999999999"},
         "ledsctl: --wait \"99999999999\" is not a whole number of seconds from 0 to 3600\n"},
        {{"set", "--device", "/dev/hidraw0", "0102040810204080", "--device=/dev/hidraw1"},
         "ledsctl: --device given twice\n"},
        {{"read", "--timeout", "3000", "--timeout", "100"}, "ledsctl: --timeout given twice\n"},
        {{"fill", "--wait=1", "--wait=1"}, "ledsctl: --wait given twice\n"},
        {{"list", "--all", "--all"}, "ledsctl: --all given twice\n"},
        {{"frobnicate", "--version"}, "ledsctl: unknown command \"frobnicate\"\n"},
        {{"frobnicate", "--help"}, "ledsctl: unknown command \"frobnicate\"\n"},
        {{"set", "１", "0", "0", "0", "0", "0", "0", "0"},
         "ledsctl: set: row 0 value \"１\" is not one or two hex digits\n"},
    };
    // Real matrices are plugged in, so that a command line accepted by mistake would leave bytes
    // behind for the last check to find.
    LedsctlDevices devices;
    for (const auto& c : cases) {
        CAPTURE(c.Message);
        const ChildResult result = RunChild(kLedsctl, c.Arguments);
        CHECK(result.Status == 2);
        CHECK(result.Out.empty());
        CHECK(result.Err == c.Message + "Try 'ledsctl --help'.\n");
    }
    CHECK(devices.NothingWritten());

    const ChildResult help = RunChild(kLedsctl, {"set", "--help"});
    // With a known command, --help is answered before the missing rows are complained about, and
    // the status is 0.
    CHECK(help.Status == 0);
    CHECK(help.Out.find("Exit status:") != std::string::npos);
    CHECK(RunChild(kLedsctl, {"--version"}).Out == "ledsctl " LEDS_VERSION "\n");
}

TEST_CASE("permission denied is told apart from no device")
{
    // Only root may start a child under another user ID. For anyone else the case ends here and
    // counts as passed, with the message as the only trace.
    if (geteuid() != 0) {
        MESSAGE("needs root to run ledsctl as another user: not run");
        return;
    }
    LedsctlDevices devices;
    // The unprivileged user may read the testbed and reach its sockets, as
    // anyone may read sysfs; the nodes stay as they are: root's, mode 0620.
    namespace fs = std::filesystem;
    // The mock's own root folder; the folders and files below it stand for the system's.
    const fs::path root = devices.Fake.RootPath("");
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // fs::permissions follows a link and would change its target instead. A target inside the
        // tree is met under its own path.
        if (entry.is_symlink())
            continue;
        // A folder needs the execute bit to be passed through and the read bit to be listed. A
        // socket, below, needs the write bit, without which connecting to it is refused.
        if (entry.is_directory())
            fs::permissions(entry.path(),
                            fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec,
                            fs::perm_options::add);
        else if (entry.is_socket())
            fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
        else
            fs::permissions(entry.path(), fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    }
    constexpr uid_t kNobody = 65534;
    // That user may not pass the folders above the build (under /root,
    // mode 0700, say): it runs a copy of the command that it may reach.
    const PublicCopy ledsctl(kLedsctl);

    const ChildResult list = RunChild(ledsctl.Program, {"list"}, kNobody);
    // list only tells the state of a matrix, so one that may not be opened still gives status 0,
    // with the reason in the last column and the advice on standard error. Commands that need the
    // matrix end with status 3 instead.
    CHECK(list.Status == 0);
    CHECK(list.Out == "/dev/hidraw0\t07c0:0140\tff00:0080\t9\t9\tpermission denied\n"
                      "/dev/hidraw1\t07c0:0141\tff00:0080\t9\t17\tpermission denied\n");
    CHECK(list.Err.find("udev rule") != std::string::npos);
    CHECK(list.Err.find("group plugdev") != std::string::npos);

    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{{"fill"}, {"read"}}) {
        CAPTURE(arguments.front());
        const ChildResult refused = RunChild(ledsctl.Program, arguments, kNobody);
        CHECK(refused.Status == 3);
        CHECK(refused.Err.find("/dev/hidraw0: permission denied: install the package's udev rule") !=
              std::string::npos);
    }
    CHECK(devices.NothingWritten());
}

// The options each command's usage line names, by command: from --help's
// usage lines, or from the man page's SYNOPSIS (its words after "\\-\\-").
std::map<std::string, std::set<std::string>> UsageOptions(const std::string& text, const std::string& commandStart)
{
    std::map<std::string, std::set<std::string>> options;
    // Kept from one line to the next, so options on a continuation line are added to the command
    // named above it.
    std::string command;
    // Matches the bare name and stops at the first other character, so a value, an equals sign or
    // a bracket is left off: \"[--loop=N]\" gives --loop.
    const std::regex option("--[a-z][a-z-]*");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The man page writes a hyphen as a backslash and a hyphen. This has to come before the
        // search for options, which looks for two plain hyphens. Each replacement removes one
        // backslash, so the loop ends.
        for (std::size_t at; (at = line.find("\\-")) != std::string::npos;)
            line.replace(at, 2, "-");
        if (line.starts_with(commandStart)) {
            // "ledsctl --help | --version" names no command: its options sit under "".
            std::istringstream words(line.substr(commandStart.size()));
            command.clear();
            if (words >> command && command.starts_with("-"))
                command.clear();
            // Creates the entry even if the line names no option, so a command without options
            // still counts in the comparison.
            options[command];
        }
        for (auto word = std::sregex_iterator(line.begin(), line.end(), option); word != std::sregex_iterator(); ++word)
            options[command].insert(word->str());
    }
    return options;
}

TEST_CASE("--help and the man page's SYNOPSIS list the same options for each command")
{
    const ChildResult help = RunChild(kLedsctl, {"--help"});
    REQUIRE(help.Status == 0);
    // The usage lines end at the first blank line; the text after it also mentions options and
    // would add them to the last command. Without a blank line the whole output is taken.
    std::string usage = help.Out.substr(0, help.Out.find("\n\n"));
    // Removes \"usage:\" and the indent in front of the program name, so that each command's line
    // begins with it: \"usage: ledsctl list\" becomes \"ledsctl list\". Continuation lines do not
    // have the name after their indent and stay as they are.
    usage = std::regex_replace(usage, std::regex("(^|\n)(usage:)? +ledsctl"), "$1ledsctl");
    const auto shown = UsageOptions(usage, "ledsctl");
    std::ifstream page(LEDSCTL_MAN_PAGE);
    REQUIRE(page);
    const std::string manual((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    const std::size_t synopsis = manual.find(".SH SYNOPSIS");
    // The substr below starts at this position and would throw if the heading were absent.
    REQUIRE(synopsis != std::string::npos);
    const auto written = UsageOptions(manual.substr(synopsis, manual.find(".SH DESCRIPTION") - synopsis), ".B ledsctl");
    // Compares commands and option sets at once: a command or an option found on one side only
    // makes the maps differ.
    CHECK(shown == written);
    // Two texts can agree and both lack something, or both yield nothing. These checks tie the
    // result to the commands themselves.
    for (const char* command : {"list", "set", "clear", "fill", "read", "play", "text", "image", "identify"}) {
        CAPTURE(command);
        CHECK(shown.count(command) == 1);
        // list has no --device. The second pair of parentheses hands doctest the whole condition
        // as one value, as it cannot take an expression with || apart. at() throws for a command
        // that is not there, and doctest reports that as a failure.
        CHECK((std::string(command) == "list" || shown.at(command).contains("--device")));
        CHECK(shown.at(command).contains("--wait"));
    }
    CHECK(shown.at("text").contains("--clear-on-exit"));
    CHECK(shown.at("image").contains("--rotate"));
}

int main(int argc, char* argv[])
{
    if (!FakeHidraw::InMockEnvironment()) {
        std::fprintf(stderr, "not under umockdev-wrapper: skipped\n");
        // Test runners such as Meson and Automake take status 77 as skipped, neither passed nor
        // failed. The check comes first because the cases need the emulated devices.
        return 77;
    }
    return doctest::Context(argc, argv).run();
}
