// ledsctl does only what it was asked: the real command, run as a child
// with the syscall counter preloaded ahead of umockdev's library. Without
// --wait it makes no udev monitor (no netlink socket); it reads the report
// descriptors of the nodes whose vendor and product can match, and every
// node's only for list --all.

#include "tests/support/fake_hidraw.h"
#include "tests/support/child_process.h"
#include "device/led_matrix.h"

#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// Runs ledsctl with `arguments` and returns its exit status and its counts.
std::pair<int, std::map<std::string, int>> CountedRun(const std::vector<std::string>& arguments)
{
    const std::string countsFile = "/tmp/leds-syscall-counts-" + std::to_string(::getpid());
    const std::string preload = std::string(LEDS_SYSCALL_COUNTER) + ":" + std::getenv("LD_PRELOAD");
    ::setenv("LD_PRELOAD", preload.c_str(), 1);
    ::setenv("LEDS_SYSCALL_COUNTS_TO", countsFile.c_str(), 1);
    const ChildResult result = RunChild(LEDSCTL_PATH, arguments);
    ::unsetenv("LEDS_SYSCALL_COUNTS_TO");
    ::setenv("LD_PRELOAD", preload.substr(preload.find(':') + 1).c_str(), 1);

    std::map<std::string, int> counts;
    std::ifstream file(countsFile);
    std::string name;
    int value = 0;
    while (file >> name >> value)
        counts[name] = value;
    ::unlink(countsFile.c_str());
    return {result.Status, counts};
}

} // namespace

TEST_CASE("a command reads and listens for only what it needs")
{
    FakeHidraw fake;
    const auto first = fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    fake.Plug(0x046D, 0xC077, descriptors::kKeyboard);
    const auto second = fake.Plug(device::kLedMatrix.VendorId, 0x015F, descriptors::kMatrix);
    fake.Plug(0x07C1, 0x0140, descriptors::kMatrix); // another vendor, a matrix's descriptor

    struct Case {
        std::vector<std::string> Arguments;
        int Status;
        int Descriptors; // report descriptors read, over every scan
        int Sockets;     // netlink sockets made
    };
    const Case cases[] = {
        {{"set", "0102040810204080"}, 0, 2, 0},
        {{"clear", "--device", first.DevNode}, 0, 2, 0},
        {{"list"}, 0, 2, 0},
        {{"list", "--all"}, 0, 4, 0},
        // Present at once: nothing to wait for, so nothing to listen to.
        {{"set", "0102040810204080", "--wait", "5"}, 0, 2, 0},
        // Absent: it waits for a change notice, through a udev monitor, and
        // scans again once the monitor receives.
        {{"read", "--device", "/dev/hidraw99", "--wait", "1"}, 1, 2 * 2, 1},
    };
    for (const Case& c : cases) {
        std::string command;
        for (const std::string& a : c.Arguments)
            command += " " + a;
        CAPTURE(command);
        const auto [status, counts] = CountedRun(c.Arguments);
        REQUIRE_MESSAGE(counts.count("NetlinkSockets") == 1, "the counter wrote no counts");
        CHECK(status == c.Status);
        CHECK(counts.at("DescriptorOpens") == c.Descriptors);
        CHECK(counts.at("NetlinkSockets") == c.Sockets);
    }
    // The sets and the clear reached both matrices.
    CHECK(fake.Written(first, 3 * 9).size() == 3 * 9);
    CHECK(fake.Written(second, 2 * 9).size() == 2 * 9);
}

int main(int argc, char* argv[])
{
    if (!FakeHidraw::InMockEnvironment() || !std::getenv("LD_PRELOAD")) {
        std::fprintf(stderr, "not under umockdev-wrapper: skipped\n");
        return 77;
    }
    return doctest::Context(argc, argv).run();
}
