// ledsctl: the LED matrix from scripts and a terminal, over the same device
// layer as the window.

#include "ledsctl/program.h"
#include "ledsctl/linux/standard_descriptors.h"

int main(int argc, char* argv[])
{
    ledsctl::GuardStandardDescriptors();
    return ledsctl::RunProgram(std::vector<std::string>(argv + 1, argv + argc));
}
