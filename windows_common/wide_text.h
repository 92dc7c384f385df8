#pragma once

#include <string>

namespace windows_common {

// Text between our own code (UTF-8) and Windows' wide-character calls.
std::string Utf8FromWide(const std::wstring& wide);
std::wstring WideFromUtf8(const std::string& utf8);

} // namespace windows_common
