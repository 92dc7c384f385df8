/*
 * Decodes a bitmap file's bytes into one RGBA layer, and gives a bare in-memory bitmap the file
 * header it lacks. DecodeBmp checks the headers, the picture's size, the masks or colour table and
 * the extent of the pixel data in that order, and the unchecked indexing of its pixel loop rests
 * on those checks. A failure comes back as its reason in words, and an empty result means success.
 * BmpFromDib does just enough header arithmetic to place the pixels and leaves the rest to whoever
 * decodes the result.
 */
#include "animation/bmp_image.h"

#include <algorithm>
#include <bit>

namespace animation {

namespace {

using Refusal = std::string;

// Reads from the last byte down, so that the first byte ends up lowest: 36 04 gives 0x0436, or
// 1078. Nothing is bounds-checked here; callers have to compare the size first, and `size` may be
// at most 4.
std::uint32_t Little(std::span<const std::uint8_t> bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// A channel of a bit-field pixel scaled to 8 bits; 255 for a missing one.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask, std::uint8_t missing)
{
    // Returns before the shift: a zero mask has 32 trailing zeros, and shifting by 32 is
    // undefined.
    if (mask == 0)
        return missing;
    const int shift = std::countr_zero(mask);
    const std::uint32_t top = mask >> shift;
    // Scales by the mask's own maximum so that a full channel gives 255: with mask 0x7C00, top is
    // 31, and a value of 16 gives 16 * 255 / 31 = 131.
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / top);
}

} // namespace

std::optional<std::string> DecodeBmp(std::span<const std::uint8_t> bytes, PictureSink& sink)
{
    // The file header (14 bytes), then the info header, whose size says
    // which: 12 the old core header, 40 and more the info header and its
    // later versions.
    if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M')
        return Refusal("truncated: no bitmap header");
    const std::uint32_t pixelsAt = Little(bytes, 10, 4);
    const std::uint32_t headerSize = Little(bytes, 14, 4);
    if (headerSize != 12 && headerSize < 40)
        return Refusal("an unknown bitmap header of " + std::to_string(headerSize) + " bytes");
    if (bytes.size() < 14 + std::size_t{headerSize})
        return Refusal("truncated in the bitmap header");
    const bool core = headerSize == 12;
    // Each branch signed on its own: a conditional of both would make the
    // 32-bit height unsigned again, and a top-down bitmap 4 billion high.
    const std::int64_t width = core ? std::int64_t{Little(bytes, 18, 2)}
                                    : std::int64_t{static_cast<std::int32_t>(Little(bytes, 18, 4))};
    const std::int64_t signedHeight = core ? std::int64_t{Little(bytes, 20, 2)}
                                           : std::int64_t{static_cast<std::int32_t>(Little(bytes, 22, 4))};
    const unsigned bits = Little(bytes, core ? 24 : 28, 2);
    const std::uint32_t compression = core ? 0 : Little(bytes, 30, 4);
    const bool topDown = signedHeight < 0;
    const std::int64_t height = topDown ? -signedHeight : signedHeight;
    if (width <= 0 || height <= 0)
        return Refusal("a bitmap of " + std::to_string(width) + "x" + std::to_string(signedHeight) + " pixels");
    if (auto refused = OversizedPicture(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)))
        return refused;

    // Bit fields follow a 40-byte header; later headers hold them inside.
    std::uint32_t red = 0, green = 0, blue = 0, alpha = 0;
    const bool fields = compression == 3 || compression == 6;
    if (compression != 0 && !fields)
        return Refusal("a compressed bitmap (compression " + std::to_string(compression) + "), which is not read");
    if (fields) {
        if (bits != 16 && bits != 32)
            return Refusal("bit fields with " + std::to_string(bits) + " bits per pixel");
        // Offset 54 serves both cases: right behind a 40-byte header, or the same place inside a
        // longer one.
        const std::size_t at = 14 + 40;
        if (bytes.size() < at + 12)
            return Refusal("truncated in the bit fields");
        red = Little(bytes, at, 4);
        green = Little(bytes, at + 4, 4);
        blue = Little(bytes, at + 8, 4);
        // Without a fourth mask alpha stays 0, which makes Channel return 255, so the picture is
        // opaque.
        if ((headerSize >= 56 || compression == 6) && bytes.size() >= at + 16)
            alpha = Little(bytes, at + 12, 4);
    } else if (bits == 16) {
        // 16 bits without masks means five bits a channel. `fields` stays false, yet the pixel
        // loop still takes the mask branch, because its plain branch tests for 24 and 32 bits.
        red = 0x7C00, green = 0x03E0, blue = 0x001F;
    } else if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        return Refusal(std::to_string(bits) + " bits per pixel, which a bitmap does not have");
    }

    std::vector<std::uint8_t> palette; // RGBA
    if (bits <= 8) {
        std::uint32_t colours = core ? 0 : Little(bytes, 46, 4);
        // A count of 0 stands for the full table, and a larger one is cut to what an index can
        // reach: 300 colours at 8 bits become 256.
        if (colours == 0 || colours > (1u << bits))
            colours = 1u << bits;
        const std::size_t entry = core ? 3 : 4;
        const std::size_t at = 14 + std::size_t{headerSize};
        if (bytes.size() < at + colours * entry)
            return Refusal("truncated in the colour table");
        for (std::uint32_t i = 0; i < colours; ++i) {
            const std::size_t e = at + i * entry;
            palette.insert(palette.end(), {bytes[e + 2], bytes[e + 1], bytes[e], 255});
        }
        palette.resize(std::size_t{4} << bits, 0); // an index past the table is black
    }

    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, 16 bytes.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    // Dividing what is left by the stride avoids a product that could overflow, and the first test
    // keeps the subtraction from wrapping.
    if (pixelsAt > bytes.size() || (bytes.size() - pixelsAt) / stride < static_cast<std::uint64_t>(height))
        return Refusal("truncated: the pixels need " + std::to_string(stride * height) + " bytes");

    if (auto refused = sink.Canvas(static_cast<unsigned>(width), static_cast<unsigned>(height)))
        return refused;
    PictureLayer layer;
    layer.Width = static_cast<unsigned>(width);
    layer.Height = static_cast<unsigned>(height);
    layer.Rgba.resize(static_cast<std::size_t>(width * height * 4));
    for (std::int64_t y = 0; y < height; ++y) {
        const std::size_t row = pixelsAt + static_cast<std::size_t>((topDown ? y : height - 1 - y) * stride);
        std::uint8_t* out = &layer.Rgba[static_cast<std::size_t>(y * width * 4)];
        for (std::int64_t x = 0; x < width; ++x, out += 4) {
            if (bits <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 1 gives bit 4, so
                // byte 0 shifted by 8 - 4 - 4 = 0, its low half.
                const unsigned index = (bytes[row + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                std::copy_n(&palette[index * 4], 4, out);
            } else if (bits == 24 || (bits == 32 && !fields)) {
                const std::size_t at = row + static_cast<std::size_t>(x) * (bits / 8);
                out[0] = bytes[at + 2], out[1] = bytes[at + 1], out[2] = bytes[at], out[3] = 255;
            } else {
                const std::uint32_t pixel = Little(bytes, row + static_cast<std::size_t>(x) * (bits / 8), bits / 8);
                out[0] = Channel(pixel, red, 0);
                out[1] = Channel(pixel, green, 0);
                out[2] = Channel(pixel, blue, 0);
                out[3] = Channel(pixel, alpha, 255);
            }
        }
    }
    return sink.Layer(std::move(layer));
}

std::optional<std::vector<std::uint8_t>> BmpFromDib(std::span<const std::uint8_t> dib)
{
    if (dib.size() < 12)
        return std::nullopt;
    const std::uint32_t headerSize = Little(dib, 0, 4);
    if (headerSize < 12 || dib.size() < headerSize || (headerSize != 12 && headerSize < 40))
        return std::nullopt;
    const bool core = headerSize == 12;
    const unsigned bits = Little(dib, core ? 10 : 14, 2);
    const std::uint32_t compression = core ? 0 : Little(dib, 16, 4);
    // Where the pixels start: after the header, the bit fields that follow
    // a 40-byte header (three masks, four with the alpha one), and the
    // colour table of a picture of 8 bits or fewer.
    std::uint64_t pixelsAt = 14 + std::uint64_t{headerSize};
    if (headerSize == 40 && (compression == 3 || compression == 6))
        pixelsAt += compression == 6 ? 16 : 12;
    if (bits <= 8) {
        std::uint32_t colours = core ? 0 : Little(dib, 32, 4);
        if (colours == 0 || colours > (1u << bits))
            colours = 1u << bits;
        // For 8 bits, a 40-byte header and a count of 0 this gives 14 + 40 + 256 * 4 = 1078.
        pixelsAt += std::uint64_t{colours} * (core ? 3 : 4);
    }
    const std::uint64_t fileSize = 14 + std::uint64_t{dib.size()};
    if (fileSize > 0xFFFFFFFFu)
        return std::nullopt;
    std::vector<std::uint8_t> file{'B', 'M'};
    // Size, a zero field and the pixel offset, 4 bytes each, lowest byte first, complete the 14
    // bytes with the two letters. Capping the offset at the file size keeps it within 32 bits;
    // DecodeBmp then finds no room for pixels and refuses.
    for (const std::uint64_t value : {fileSize, std::uint64_t{0}, std::min<std::uint64_t>(pixelsAt, fileSize)})
        for (int shift = 0; shift < 32; shift += 8)
            file.push_back(static_cast<std::uint8_t>(value >> shift));
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

} // namespace animation
