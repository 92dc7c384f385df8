/*
 * Turns the program's arguments into one request and delivers text to whoever started the program.
 * ReadCommandLine goes from left to right and returns at the first help, version or refusal; if
 * there is none, the request is to run with at most one file.
 */
#include "win/command_line.h"

#include "windows_common/lean_windows.h"
#include "windows_common/wide_text.h"

namespace win {

StartRequest ReadCommandLine(const std::vector<std::wstring>& arguments)
{
    StartRequest request;
    bool options = true;
    for (const std::wstring& argument : arguments) {
        if (options && argument == L"--") {
            options = false;
        } else if (options && (argument == L"--help" || argument == L"-h" || argument == L"/?")) {
            return {StartRequest::Action::Help, {}, {}};
        } else if (options && argument == L"--version") {
            return {StartRequest::Action::Version, {}, {}};
        } else if (options && argument.size() > 1 && argument[0] == L'-') {
            // A lone "-" is one character long and so is taken as a file name, as is anything
            // after "--".
            return {StartRequest::Action::Refuse, {}, L"leds: unknown option " + argument + L" (see leds --help)"};
        } else if (!request.File.empty()) {
            return {StartRequest::Action::Refuse, {}, L"leds: one file at a time (see leds --help)"};
        } else {
            request.File = argument;
        }
    }
    return request;
}

std::wstring HelpText()
{
    return L"Usage: leds [FILE]\n"
           L"The editor for an 8 x 8 LED matrix: draw, animate, save, and see it on every attached matrix.\n"
           L"FILE, a play file (.ledplay), opens at start.\n"
           L"  --help     this text\n"
           L"  --version  the version\n";
}

std::wstring VersionText() { return L"leds " LEDS_VERSION L"\n"; }

void Tell(const std::wstring& text, bool error)
{
    const DWORD which = error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    HANDLE out = ::GetStdHandle(which);
    bool attached = false;
    // A windowed program usually has no standard handles unless they were redirected. Attaching
    // works only if the parent has a console.
    if ((!out || out == INVALID_HANDLE_VALUE) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
        attached = true;
        out = ::CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    bool told = false;
    if (out && out != INVALID_HANDLE_VALUE) {
        DWORD mode = 0, written = 0;
        // This call succeeds only for a console, which takes UTF-16 directly; a file or pipe gets
        // UTF-8 bytes.
        if (::GetConsoleMode(out, &mode)) {
            told = ::WriteConsoleW(out, text.data(), DWORD(text.size()), &written, nullptr) != 0;
        } else {
            const std::string utf8 = windows_common::Utf8FromWide(text);
            told = ::WriteFile(out, utf8.data(), DWORD(utf8.size()), &written, nullptr) != 0;
        }
        // Only the handle opened here is closed; a standard handle belongs to the process.
        if (attached)
            ::CloseHandle(out);
    }
    if (attached)
        ::FreeConsole();
    if (!told)
        ::MessageBoxW(nullptr, text.c_str(), L"LEDs", MB_OK | (error ? MB_ICONWARNING : MB_ICONINFORMATION));
}

} // namespace win
