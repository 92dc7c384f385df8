#include "ledsctl/standard_input.h"

#include "windows_common/lean_windows.h"
#include "windows_common/wide_text.h"

#include <algorithm>
#include <string>

namespace ledsctl {

namespace {

// A pipe cannot be waited on with the message queue, and a read of one
// blocks: between short turns of the loop PeekNamedPipe says whether bytes
// are there, and then only those are read.
constexpr std::chrono::milliseconds kPipeLook{5};

// Whether a line has been typed at the console, so that a read in line mode
// returns at once.
bool LineTyped(HANDLE console)
{
    DWORD events = 0;
    if (!::GetNumberOfConsoleInputEvents(console, &events) || events == 0)
        return false;
    INPUT_RECORD records[128];
    DWORD read = 0;
    if (!::PeekConsoleInputW(console, records, std::min<DWORD>(events, 128), &read))
        return false;
    for (DWORD i = 0; i < read; ++i)
        if (records[i].EventType == KEY_EVENT && records[i].Event.KeyEvent.bKeyDown &&
            records[i].Event.KeyEvent.uChar.UnicodeChar == L'\r')
            return true;
    return false;
}

// The system's words for `error`, without the line break it ends them with.
std::string SystemReason(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring words = length > 0 ? std::wstring(text, length) : L"";
    ::LocalFree(text);
    while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L'.'))
        words.pop_back();
    return words.empty() ? "error " + std::to_string(error) : windows_common::Utf8FromWide(words);
}

} // namespace

struct StandardInput::Platform {
    HANDLE Handle = nullptr;
    DWORD Type = FILE_TYPE_UNKNOWN;
    DWORD Waiting = 0; // bytes a pipe holds, as last looked
    bool Ended = false;
};

StandardInput::StandardInput(loops::RunnableEventLoop& loop) : loop_(loop), platform_(std::make_unique<Platform>())
{
    platform_->Handle = ::GetStdHandle(STD_INPUT_HANDLE);
    platform_->Type = platform_->Handle && platform_->Handle != INVALID_HANDLE_VALUE ? ::GetFileType(platform_->Handle)
                                                                                     : FILE_TYPE_UNKNOWN;
}

StandardInput::~StandardInput() = default;

bool StandardInput::AwaitInput(const std::function<bool()>& done, std::chrono::milliseconds wait)
{
    Platform& p = *platform_;
    if (p.Type == FILE_TYPE_DISK || p.Type == FILE_TYPE_UNKNOWN)
        return true; // a file never blocks; no input reads as its end
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (p.Type == FILE_TYPE_PIPE) {
            DWORD available = 0;
            if (!::PeekNamedPipe(p.Handle, nullptr, 0, nullptr, &available, nullptr)) {
                p.Ended = true; // the writer closed its end
                return true;
            }
            p.Waiting = available;
            if (available > 0)
                return true;
        } else if (LineTyped(p.Handle)) {
            return true;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || done())
            return false;
        if (loop_.RunUntil(done, std::min(left, kPipeLook)))
            return false;
    }
}

StandardInput::Read StandardInput::ReadArrived(std::string& into, std::string& why)
{
    Platform& p = *platform_;
    if (p.Ended || p.Type == FILE_TYPE_UNKNOWN)
        return Read::Ended;
    char chunk[4096];
    DWORD wanted = sizeof chunk;
    if (p.Type == FILE_TYPE_PIPE)
        wanted = std::min<DWORD>(wanted, p.Waiting);
    DWORD got = 0;
    if (!::ReadFile(p.Handle, chunk, wanted, &got, nullptr)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_BROKEN_PIPE)
            return Read::Ended;
        why = SystemReason(error);
        return Read::Failed;
    }
    if (got == 0)
        return p.Type == FILE_TYPE_PIPE ? Read::Some : Read::Ended;
    into.append(chunk, got);
    // Ctrl+Z at the start of a console line ends the input, as for other programs.
    if (p.Type == FILE_TYPE_CHAR && into.size() >= 1 && into.find('\x1A') != std::string::npos) {
        into.erase(into.find('\x1A'));
        return Read::Ended;
    }
    return Read::Some;
}

} // namespace ledsctl
