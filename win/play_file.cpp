/*
 * Reads animation files into frames and writes frames back, converting between the wide text used
 * for paths and messages and the UTF-8 used by the animation code. Reading loads the whole file,
 * chooses a format and then parses; writing builds the full contents in memory before the file is
 * replaced. A read failure comes back as the variant's wstring.
 */
#include "win/play_file.h"

#include "windows_common/whole_file.h"
#include "windows_common/wide_text.h"

#include "animation/limits.h"
#include "animation/file_format.h"
#include "animation/play_format.h"

namespace win {

std::wstring FileName(const std::wstring& path)
{
    // Either separator counts: `a\b/c.txt` gives `c.txt`, and a path ending in a separator gives
    // an empty name.
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::variant<OpenedFile, std::wstring> ReadAnimationFile(const std::wstring& path, animation::FileFormat otherwise)
{
    const windows_common::WholeFile file = windows_common::ReadWholeFile(path, animation::kMaxFileBytes);
    // Tested before Ok() so that an oversized file gets the message naming the limit, in whole MiB
    // rounded down.
    if (file.TooLarge)
        return L"The file is larger than " + std::to_wstring(animation::kMaxFileBytes / (1024 * 1024)) +
               L" MiB: it is no play file.";
    if (!file.Ok())
        return file.Why;
    const std::string& text = file.Bytes;
    // A view into `file`, not a copy, so `file` must live until the parsing is done.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const animation::FileFormat format =
        animation::ChooseFormat(bytes, windows_common::Utf8FromWide(path), std::nullopt, otherwise);
    auto read = animation::ReadAnimation(format, bytes, animation::PictureOptions{});
    if (const auto* why = std::get_if<std::string>(&read))
        return windows_common::WideFromUtf8(*why);
    // The flag beside the frames is true only when the chosen format was Play.
    return OpenedFile{std::get<std::vector<animation::Frame>>(std::move(read)), format == animation::FileFormat::Play};
}

std::wstring WritePlayFile(const std::wstring& path, const std::vector<animation::Frame>& frames)
{
    const std::string text = animation::WriteFrames(frames);
    return windows_common::ReplaceWholeFile(path,
                                            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::wstring WriteAnimationFile(const std::wstring& path, animation::FileFormat format,
                                const std::vector<animation::Frame>& frames)
{
    const auto written = animation::WriteAnimation(format, frames, animation::WriteOptions{});
    // Returning here leaves a file already at `path` untouched when the frames cannot be encoded.
    if (const auto* why = std::get_if<std::string>(&written))
        return windows_common::WideFromUtf8(*why);
    return windows_common::ReplaceWholeFile(path, std::get<std::vector<std::uint8_t>>(written));
}

} // namespace win
