/*
 * Turns the command-line words into one run and its exit code. Usage errors, help, version and
 * convert are settled before an event loop or device list exists; any other verb gets both and is
 * carried out by RunCommand. RunProgram wraps this and closes standard output last, since a
 * failure there overrides the status.
 */
#include "ledsctl/program.h"

#include "ledsctl/command_line.h"
#include "ledsctl/commands.h"
#include "ledsctl/play_command_line.h"
#include "ledsctl/play_commands.h"
#include "ledsctl/standard_streams.h"

#include "device/led_matrix.h"
#include "device/device_list.h"
#include "loops/runnable_event_loop.h"

#include <cstdio>
#include <string_view>
#include <variant>

namespace ledsctl {

namespace {

int Run(const std::vector<std::string>& words)
{
    // The views borrow the characters of `words`, which the caller keeps until the run is over.
    const std::vector<std::string_view> arguments(words.begin(), words.end());
    const auto parsed = ParseCommandLine(arguments);
    if (const auto* error = std::get_if<UsageError>(&parsed))
        return UsageFailure(error->Message);
    const auto& invocation = std::get<Invocation>(parsed);
    if (invocation.Command == Verb::Help) {
        return WriteOutput(stdout, UsageText()) ? kDone : kTransferFailed;
    }
    if (invocation.Command == Verb::Version) {
        return WriteOutput(stdout, "ledsctl " LEDS_VERSION "\n") ? kDone : kTransferFailed;
    }
    if (invocation.Command == Verb::Convert)
        return Convert(invocation, stdin, stdout, stderr);

    // Only --wait and a play follow device changes (a matrix plugged in
    // joins the play), and only list --all needs what a collection of
    // another vendor or product declares.
    device::HidBackendOptions options;
    options.WatchChanges = invocation.Wait.has_value() || FollowsDevices(invocation.Command);
    if (!invocation.All)
        options.DescribeOnly = device::kLedMatrix;
    // Declared before the list that is built on it, so it is destroyed after the list.
    const auto loop = loops::CreatePlatformEventLoop();
    device::DeviceList devices(device::CreatePlatformHidBackend(*loop, options), *loop);
    return RunCommand(invocation, devices, *loop, stdout, stderr);
}

} // namespace

int UsageFailure(const std::string& message)
{
    std::fprintf(stderr, "ledsctl: %s\nTry 'ledsctl --help'.\n", message.c_str());
    return kUsage;
}

int RunProgram(const std::vector<std::string>& words)
{
    const int status = Run(words);
    // The close flushes what stdio still buffers, so a full disk may show only here; even kDone
    // then becomes kTransferFailed.
    return CloseStandardOutput("ledsctl") ? status : kTransferFailed;
}

} // namespace ledsctl
