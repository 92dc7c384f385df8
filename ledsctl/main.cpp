// ledsctl: the LED matrix from scripts and a terminal, over the same device
// layer as the window.

#include "command_line.h"
#include "commands.h"
#include "standard_streams.h"

#include "hid_device_controller.h"
#include "runnable_event_loop.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#ifdef _WIN32
#include "lean_windows.h"
#include "wide_text.h"
#endif

namespace {

int UsageFailure(const std::string& message)
{
    std::fprintf(stderr, "ledsctl: %s\nTry 'ledsctl --help'.\n", message.c_str());
    return ledsctl::kUsage;
}

int Run(const std::vector<std::string>& words)
{
    const std::vector<std::string_view> arguments(words.begin(), words.end());
    const auto parsed = ledsctl::ParseCommandLine(arguments);
    if (const auto* error = std::get_if<ledsctl::UsageError>(&parsed))
        return UsageFailure(error->Message);
    const auto& invocation = std::get<ledsctl::Invocation>(parsed);
    if (invocation.Command == ledsctl::Verb::Help) {
        std::fputs(ledsctl::kUsageText, stdout);
        return ledsctl::kDone;
    }
    if (invocation.Command == ledsctl::Verb::Version) {
        std::printf("ledsctl %s\n", LEDS_VERSION);
        return ledsctl::kDone;
    }

    const auto loop = loops::CreatePlatformEventLoop();
    hid::THidDeviceController controller(hid::CreatePlatformHidBackend(*loop), *loop);
    return ledsctl::RunCommand(invocation, controller, *loop, stdout, stderr);
}

// What was printed and lost is a failed transfer too: read's report, once
// taken from the device, is gone.
int Finish(int status) { return ledsctl::CloseStandardOutput("ledsctl") ? status : ledsctl::kTransferFailed; }

} // namespace

#ifdef _WIN32

// The arguments as typed, in UTF-16: a narrow main() would get them through
// the ANSI code page, whose best-fit mapping turns look-alikes (a fullwidth
// digit) into ASCII.
int wmain(int argc, wchar_t* argv[])
{
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::wstring wide(argv[i]);
        // A lone surrogate would come out as U+FFFD: refused, never changed.
        if (!wide.empty() && ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(wide.size()),
                                                   nullptr, 0, nullptr, nullptr) == 0)
            return Finish(UsageFailure("argument " + std::to_string(i) + " is not valid UTF-16"));
        words.push_back(Utf8FromWide(wide));
    }
    return Finish(Run(words));
}

#else

int main(int argc, char* argv[])
{
    ledsctl::GuardStandardDescriptors();
    return Finish(Run(std::vector<std::string>(argv + 1, argv + argc)));
}

#endif
