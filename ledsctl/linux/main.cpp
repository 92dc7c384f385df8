// ledsctl: the LED matrix from scripts and a terminal, over the same device
// layer as the window.

#include "ledsctl/program.h"
#include "ledsctl/linux/standard_descriptors.h"

#include <csignal>

int main(int argc, char* argv[])
{
    ledsctl::GuardStandardDescriptors();
    // A reader of the output or the messages that went away (a pipe into
    // `head`) fails the write, EPIPE, and never ends the program: a play
    // goes on, and --clear-on-exit still darkens the matrices.
    std::signal(SIGPIPE, SIG_IGN);
    return ledsctl::RunProgram(std::vector<std::string>(argv + 1, argv + argc));
}
