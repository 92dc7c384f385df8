// ledsctl: the LED matrix from scripts and a terminal, over the same device
// layer as the window.

#include "command_line.h"
#include "commands.h"

#include "hid_device_controller.h"
#include "runnable_event_loop.h"

#include <cstdio>
#include <string_view>
#include <variant>
#include <vector>

int main(int argc, char* argv[])
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto parsed = ledsctl::ParseCommandLine(arguments);
    if (const auto* error = std::get_if<ledsctl::UsageError>(&parsed)) {
        std::fprintf(stderr, "ledsctl: %s\nTry 'ledsctl --help'.\n", error->Message.c_str());
        return ledsctl::kUsage;
    }
    const auto& invocation = std::get<ledsctl::Invocation>(parsed);
    if (invocation.Command == ledsctl::Verb::Help) {
        std::fputs(ledsctl::kUsageText, stdout);
        return ledsctl::kDone;
    }
    if (invocation.Command == ledsctl::Verb::Version) {
        std::printf("ledsctl %s\n", LEDS_VERSION);
        return ledsctl::kDone;
    }

    // Only --wait follows device changes, and only list --all needs what a
    // collection of another vendor or product declares.
    hid::HidBackendOptions options;
    options.WatchChanges = invocation.Wait.has_value();
    if (!invocation.All)
        options.DescribeOnly = hid::kLedMatrix;
    const auto loop = loops::CreatePlatformEventLoop();
    hid::THidDeviceController controller(hid::CreatePlatformHidBackend(*loop, options), *loop);
    const int status = ledsctl::RunCommand(invocation, controller, *loop, stdout, stderr);
    std::fflush(stdout);
    return status;
}
