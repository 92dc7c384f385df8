/*
 * Converts between UTF-8 and UTF-16 by calling Windows twice, first to measure the result and then
 * to write it.
 */
#include "windows_common/wide_text.h"

#include "windows_common/lean_windows.h"

#include <algorithm>

namespace windows_common {

std::string Utf8FromWide(const std::wstring& wide)
{
    // Windows treats a length of 0 as an error, so empty text is answered here.
    if (wide.empty())
        return {};
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(size, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::wstring WideFromUtf8(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    // The explicit length keeps a terminating null out of the count: the two bytes of "é" give a
    // size of 1.
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(size, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

} // namespace windows_common
