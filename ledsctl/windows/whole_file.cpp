/*
 * Converts between ledsctl's UTF-8 and the UTF-16 of windows_common, whose ReplaceWholeFile does
 * the replacing and words the reason.
 */
#include "ledsctl/whole_file.h"

#include "windows_common/whole_file.h"
#include "windows_common/wide_text.h"

namespace ledsctl {

std::filesystem::path PathOfUtf8(const std::string& utf8) { return windows_common::WideFromUtf8(utf8); }

std::string ReplaceWholeFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes)
{
    return windows_common::Utf8FromWide(windows_common::ReplaceWholeFile(target.wstring(), bytes));
}

} // namespace ledsctl
