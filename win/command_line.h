#pragma once

#include <string>
#include <vector>

namespace win {

// What leds.exe was asked at start: `leds.exe [FILE]`, `--help`, `--version`.
struct StartRequest {
    enum class Action { Run, Help, Version, Refuse } What = Action::Run;
    std::wstring File; // Run: the file to open, if any
    std::wstring Why;  // Refuse: what is wrong, for the user
};

// The arguments after the program's name, as Windows split the command line
// (UTF-16: any path in any script).
StartRequest ReadCommandLine(const std::vector<std::wstring>& arguments);

std::wstring HelpText();
std::wstring VersionText();

// Writes `text` to the standard output (`error`: the standard error) the
// program was given, or to the console of the program that started it; a
// message box when there is neither, as for a program started from
// Explorer.
void Tell(const std::wstring& text, bool error);

} // namespace win
