// libFuzzer target: every reader of a file format, the pictures through the
// platform's decoders included, must take any bytes without crashing,
// hanging, leaking or reading past the end, and give frames or a refusal.
// LEDS_FUZZ_FORMAT=png (any name --format takes) fuzzes one format; without
// it, the first byte picks the format for the rest.

#include "animation/file_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

std::optional<animation::FileFormat> Chosen()
{
    const char* name = std::getenv("LEDS_FUZZ_FORMAT");
    if (!name)
        return std::nullopt;
    const auto format = animation::FormatNamed(name);
    if (!format)
        std::abort(); // a misspelt name would fuzz nothing
    return format;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::optional<animation::FileFormat> chosen = Chosen();
    std::span<const std::uint8_t> bytes(data, size);
    animation::FileFormat format;
    if (chosen) {
        format = *chosen;
    } else {
        if (bytes.empty())
            return 0;
        const auto formats = animation::Formats();
        format = formats[bytes[0] % formats.size()].Format;
        bytes = bytes.subspan(1);
    }
    animation::PictureOptions options;
    options.Fit = size % 2 == 0;
    options.Dithering = static_cast<animation::Dither>(size % 3);
    const auto read = animation::ReadAnimation(format, bytes, options);
    if (const auto* frames = std::get_if<std::vector<animation::Frame>>(&read)) {
        // Frames read are never none, and never more than the bound.
        if (frames->empty() || frames->size() > static_cast<std::size_t>(animation::kMaxImageFrames))
            std::abort();
    }
    return 0;
}
