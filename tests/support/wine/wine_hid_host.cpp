// Serves a Windows test program, run under Wine, with emulated hidraw
// devices that Wine's HID stack reads as real ones. Run under
// umockdev-wrapper: the testbed exists before Wine starts, so its
// wineserver and winebus see the emulated /sys and /dev.
//
//   wine-hid-host RUNNER PROGRAM.exe [ARGS...]
//
// The program asks for what it needs on its standard output, one request
// per line, and reads the answer, "ok ..." or "error ...", on its standard
// input. Every other line it prints is passed on.
//
//   @host plug VID PID DESCRIPTOR   -> ok NODE   (hex IDs, a recorded descriptor's name)
//   @host unplug NODE               -> ok
//   @host feed NODE HEX             -> ok        (one input report, as the device sends it)
//   @host written NODE COUNT        -> ok HEX    (what reached the node since last asked)
//   @host fail-writes NODE ERRNO    -> ok        (0: writes go through again)
//
// Exits with the program's status, 77 when not under umockdev.

#include "tests/support/fake_hidraw.h"
#include "tests/support/hex_text.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class Host {
public:
    std::string Answer(const std::string& request)
    {
        std::istringstream words(request);
        std::string verb;
        words >> verb;
        if (verb == "plug") {
            unsigned vendor = 0, product = 0;
            std::string descriptor;
            if (!(words >> std::hex >> vendor >> product >> descriptor))
                return "error usage: plug VID PID DESCRIPTOR";
            FakeHidraw::Device device = fake_.Plug(static_cast<std::uint16_t>(vendor),
                                                   static_cast<std::uint16_t>(product), RecordedBytes(descriptor));
            const std::string node = device.DevNode.substr(std::strlen("/dev/"));
            devices_[node] = device;
            return "ok " + node;
        }
        std::string node;
        words >> node;
        auto it = devices_.find(node);
        if (it == devices_.end())
            return "error no such node: " + node;
        FakeHidraw::Device& device = it->second;
        if (verb == "unplug") {
            fake_.Unplug(device);
            devices_.erase(it);
            return "ok";
        }
        if (verb == "feed") {
            std::string hex;
            std::optional<std::vector<std::uint8_t>> bytes;
            if (!(words >> hex) || !(bytes = BytesFromHex(hex)))
                return "error usage: feed NODE HEX";
            fake_.Feed(device, *bytes);
            return "ok";
        }
        if (verb == "written") {
            std::size_t count = 0;
            if (!(words >> count))
                return "error usage: written NODE COUNT";
            return "ok " + HexText(fake_.Written(device, count));
        }
        if (verb == "fail-writes") {
            int error = 0;
            if (!(words >> error))
                return "error usage: fail-writes NODE ERRNO";
            fake_.FailWrites(device, error);
            return "ok";
        }
        return "error unknown request: " + verb;
    }

private:
    FakeHidraw fake_;
    std::map<std::string, FakeHidraw::Device> devices_;
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: wine-hid-host RUNNER PROGRAM.exe [ARGS...]\n");
        return 2;
    }
    if (!FakeHidraw::InMockEnvironment()) {
        std::fprintf(stderr, "not under umockdev-wrapper: skipped\n");
        return 77;
    }
    Host host; // the testbed, before anything of Wine starts

    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
        std::perror("pipe");
        return 1;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        close(toChild[0]);
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        execv(argv[1], argv + 1);
        std::perror("exec");
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    std::signal(SIGPIPE, SIG_IGN);
    FILE* requests = fdopen(fromChild[0], "r");
    FILE* answers = fdopen(toChild[1], "w");

    const std::string marker = "@host ";
    char* line = nullptr;
    std::size_t capacity = 0;
    while (getline(&line, &capacity, requests) >= 0) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const std::size_t at = text.find(marker);
        if (at == std::string::npos) {
            std::printf("%s\n", text.c_str());
            std::fflush(stdout);
            continue;
        }
        if (at > 0) // output the program printed without a line end before asking
            std::printf("%s\n", text.substr(0, at).c_str());
        std::fprintf(answers, "%s\n", host.Answer(text.substr(at + marker.size())).c_str());
        std::fflush(answers);
    }
    std::free(line);
    fclose(answers);
    fclose(requests);

    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
