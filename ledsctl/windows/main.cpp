// ledsctl.exe: the LED matrix from scripts and a console, over the same
// device layer as the window.

#include "ledsctl/program.h"

#include "windows_common/lean_windows.h"
#include "windows_common/wide_text.h"

// The arguments as typed, in UTF-16: a narrow main() would get them through
// the ANSI code page, whose best-fit mapping turns look-alikes (a fullwidth
// digit) into ASCII. Built with -municode.
int wmain(int argc, wchar_t* argv[])
{
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::wstring wide(argv[i]);
        // A lone surrogate would come out as U+FFFD: refused, never changed.
        if (!wide.empty() && ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(),
                                                   static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr) == 0)
            return ledsctl::UsageFailure("argument " + std::to_string(i) + " is not valid UTF-16");
        words.push_back(windows_common::Utf8FromWide(wide));
    }
    return ledsctl::RunProgram(words);
}
