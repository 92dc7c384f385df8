/*
 * Turns a Windows error code into one line of text, falling back to the number when the system has
 * no wording for it.
 */
#include "windows_common/system_message.h"

#include "windows_common/lean_windows.h"

namespace windows_common {

std::wstring SystemMessage(unsigned long error)
{
    wchar_t* text = nullptr;
    // No arguments are passed, so inserts such as %1 must stay as plain text.
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : L"error " + std::to_wstring(error);
    if (text)
        ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return message;
}

} // namespace windows_common
