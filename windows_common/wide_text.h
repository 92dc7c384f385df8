#pragma once

#include <string>

// Text between our own code (UTF-8) and Windows' wide-character calls.
std::string Utf8FromWide(const std::wstring& wide);
std::wstring WideFromUtf8(const std::string& utf8);
