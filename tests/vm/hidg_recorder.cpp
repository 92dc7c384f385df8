// The host's reports as a USB HID gadget receives them, for the virtual
// machine's USB cases: every read of /dev/hidgN is one output report, which
// goes to OUT as one line of hex digits, written at once, so that a case
// sees it while the recorder runs. A recorder stopped with SIGSTOP reads
// nothing: the gadget's OUT endpoint then NAKs, as a matrix that stalls.
//   hidg-recorder /dev/hidgN OUT
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: hidg-recorder /dev/hidgN OUT\n");
        return 2;
    }
    const int device = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (device < 0) {
        std::perror(argv[1]);
        return 1;
    }
    const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0) {
        std::perror(argv[2]);
        return 1;
    }
    unsigned char report[4096];
    for (;;) {
        const ssize_t n = ::read(device, report, sizeof report);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            std::perror("hidg-recorder: read");
            return 1;
        }
        static const char kDigits[] = "0123456789abcdef";
        std::string line;
        for (ssize_t i = 0; i < n; ++i) {
            line += kDigits[report[i] >> 4];
            line += kDigits[report[i] & 15];
        }
        line += '\n';
        if (::write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            std::perror("hidg-recorder: write");
            return 1;
        }
    }
}
