#include "ledsctl/standard_input.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace ledsctl {

struct StandardInput::Platform {};

StandardInput::StandardInput(loops::RunnableEventLoop& loop) : loop_(loop) {}
StandardInput::~StandardInput() = default;

bool StandardInput::AwaitInput(const std::function<bool()>& done, std::chrono::milliseconds wait)
{
    bool readable = false;
    // Watched only while waited for: input left unread during a frame's time
    // would otherwise wake the loop at every turn.
    const auto watch = loop_.WatchReadable(STDIN_FILENO, [&readable] { readable = true; });
    loop_.RunUntil([&] { return readable || done(); }, wait);
    return readable;
}

StandardInput::Read StandardInput::ReadArrived(std::string& into, std::string& why)
{
    char chunk[4096];
    for (;;) {
        // One read after poll() saw input: it returns what is there at once.
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got > 0) {
            into.append(chunk, static_cast<std::size_t>(got));
            return Read::Some;
        }
        if (got == 0)
            return Read::Ended;
        if (errno == EAGAIN)
            return Read::Some;
        if (errno != EINTR) {
            why = std::strerror(errno);
            return Read::Failed;
        }
    }
}

} // namespace ledsctl
