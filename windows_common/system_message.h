#pragma once

#include <string>

namespace windows_common {

// Windows' own words for an error code, without the line break they end
// with ("Access is denied.").
std::wstring SystemMessage(unsigned long error);

} // namespace windows_common
