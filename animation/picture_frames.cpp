/*
 * Turns decoded picture layers into 8x8 matrix frames, walks and patches the blocks of a GIF, and
 * builds grey images from frames for an encoder. PictureFrames hands a FrameCollector to the
 * decoder: Canvas must come first, as it sizes the level buffer and the scaling tables, and each
 * Layer is then blended onto that buffer, cut or scaled into frames, and disposed of. GifTimings
 * can supply delays and disposals beforehand, matched to the layers by position. The same limits
 * on picture size and frame count apply to reading and writing.
 */
#include "animation/picture_frames.h"

#include "animation/limits.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace animation {

namespace {

using Refusal = std::string;
using Levels = std::array<double, 64>; // one 8x8 frame's grey levels, 0 to 255, row by row

std::string Size(std::uint64_t width, std::uint64_t height)
{
    return std::to_string(width) + "x" + std::to_string(height) + " pixels";
}

// The tests against 0 are needed because 0 % 8 is 0. A strip is cut into frames as it stands;
// another size is scaled to a single frame.
bool Strip(unsigned width, unsigned height)
{
    return (width == 8 && height % 8 == 0 && height > 0) || (height == 8 && width % 8 == 0 && width > 0);
}

// The 8x8 Bayer matrix: each level a threshold, spread so that any 2x2,
// 4x4 and 8x8 square holds the levels evenly.
// clang-format off
constexpr std::array<std::uint8_t, 64> kBayer{
     0, 32,  8, 40,  2, 34, 10, 42,
    48, 16, 56, 24, 50, 18, 58, 26,
    12, 44,  4, 36, 14, 46,  6, 38,
    60, 28, 52, 20, 62, 30, 54, 22,
     3, 35, 11, 43,  1, 33,  9, 41,
    51, 19, 59, 27, 49, 17, 57, 25,
    15, 47,  7, 39, 13, 45,  5, 37,
    63, 31, 55, 23, 61, 29, 53, 21,
};
// clang-format on

MatrixRows Quantised(Levels levels, const PictureOptions& options)
{
    // The levels come by value because diffusion writes its errors into them on the way.
    MatrixRows rows{};
    const double threshold = options.Threshold.value_or(127);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const double level = levels[y * 8 + x];
            bool lit = false;
            switch (options.Dithering) {
            case Dither::None:
                lit = level > threshold;
                break;
            case Dither::Ordered:
                // The half puts each threshold in the middle of its 64th: cell 0 lights above
                // about 2, cell 63 above about 253, so level 0 lights nothing and 255 everything.
                // Options.Threshold plays no part in either dithering.
                lit = level / 255.0 > (kBayer[y * 8 + x] + 0.5) / 64.0;
                break;
            case Dither::Diffusion: {
                // The error is what the LED fails to show: 100 stays dark and passes on 100, of
                // which 43.75 goes to the right; 200 lights and takes 55 away from its neighbours.
                // These are the Floyd-Steinberg shares, and they go only to pixels the loops have
                // yet to visit.
                lit = level > 127.5;
                const double error = level - (lit ? 255.0 : 0.0);
                auto spread = [&](int dx, int dy, double share) {
                    // Shares that fall outside the frame are dropped, so a frame never affects the
                    // next one. dy is 0 or 1, so y needs no lower test.
                    if (x + dx >= 0 && x + dx < 8 && y + dy < 8)
                        levels[(y + dy) * 8 + x + dx] += error * share;
                };
                spread(1, 0, 7.0 / 16);
                spread(-1, 1, 3.0 / 16);
                spread(0, 1, 5.0 / 16);
                spread(1, 1, 1.0 / 16);
                break;
            }
            }
            if (lit)
                Light(rows, y, x);
        }
    return rows;
}

// An 8x8 square of the canvas, its rows `stride` levels apart. Its levels
// are whole numbers, so a threshold compares them as they are; dithering
// takes them as any levels.
MatrixRows Quantised(const std::uint8_t* square, std::size_t stride, const PictureOptions& options)
{
    if (options.Dithering != Dither::None) {
        Levels levels{};
        for (unsigned y = 0; y < 8; ++y)
            for (unsigned x = 0; x < 8; ++x)
                levels[y * 8 + x] = square[y * stride + x];
        return Quantised(levels, options);
    }
    // The same default as in the overload that scaled pictures use; changing one alone would make
    // the cut depend on the picture's size.
    const unsigned threshold = options.Threshold.value_or(127);
    MatrixRows rows{};
    for (unsigned y = 0; y < 8; ++y) {
        unsigned row = 0;
        // Bit x is column x, the layout Light writes.
        for (unsigned x = 0; x < 8; ++x)
            row |= unsigned{square[y * stride + x] > threshold} << x;
        rows[y] = static_cast<std::uint8_t>(row);
    }
    return rows;
}

// Draws `count` RGBA pixels over as many levels, each by its luminance and
// alpha. Transparent is what is under it (off on an empty canvas).
void Blend(const std::uint8_t* pixel, std::uint8_t* level, std::size_t count)
{
    // The weights add up to 256, so white stays 255: (256 * 255 + 128) >> 8.
    for (std::size_t i = 0; i < count; ++i, pixel += 4, ++level) {
        // Luminance by ITU-R BT.601's weights (0.299, 0.587, 0.114), in 256ths.
        const unsigned luma = (77 * pixel[0] + 150 * pixel[1] + 29 * pixel[2] + 128) >> 8;
        // Luminance 200 at alpha 128 over a level of 100 gives 25600 + 12700 + 127 = 38427, which
        // comes out as 150. Alpha 0 leaves the level as it was, alpha 255 replaces it.
        const unsigned alpha = pixel[3];
        // Rounded over 255, at most 255 * 255 + 127: below 65535, where
        // (x + 1 + (x >> 8)) >> 8 is x / 255 and fits 16-bit lanes.
        const unsigned blend = luma * alpha + *level * (255 - alpha) + 127;
        *level = static_cast<std::uint8_t>((blend + 1 + (blend >> 8)) >> 8);
    }
}

// Which source pixels a target pixel covers along one axis, and how much of
// each: target i spans [i*from/to, (i+1)*from/to).
std::vector<std::vector<std::pair<unsigned, double>>> Spans(unsigned from, unsigned to)
{
    // From 12 to 8 pixels the step is 1.5: target 0 takes source 0 by 2/3 and source 1 by 1/3,
    // target 1 the other half of source 1 by 1/3 and source 2 by 2/3. Where the source is smaller,
    // as from 4 to 8, each source pixel is repeated.
    std::vector<std::vector<std::pair<unsigned, double>>> spans(to);
    const double step = static_cast<double>(from) / to;
    for (unsigned i = 0; i < to; ++i) {
        const double begin = i * step;
        const double end = (i + 1) * step;
        // The test against from keeps a rounded end from naming a pixel past the edge. A target
        // begins below from, so its list has at least one entry, which Canvas relies on.
        for (unsigned s = static_cast<unsigned>(begin); s < from && s < end; ++s) {
            const double covered = std::min<double>(end, s + 1) - std::max<double>(begin, s);
            if (covered > 0)
                spans[i].push_back({s, covered / step});
        }
    }
    return spans;
}

// A target pixel's span along a row: its first and last source pixels,
// which it may cover in part, and the weight of each one between.
struct Span {
    unsigned First = 0;
    unsigned Last = 0;
    double FirstWeight = 0;
    // For a span of one pixel this equals FirstWeight, and Cut must not add it again.
    double LastWeight = 0;
    // 0 where the span has fewer than three pixels.
    double InnerWeight = 0;
};

// Draws the layers on a canvas of levels (luminance over black, so that
// transparent is off) and cuts or scales each drawn state into frames.
class FrameCollector : public PictureSink {
public:
    // Both are kept by address and must outlive the collector; timings may be null.
    FrameCollector(const PictureOptions& options, const std::vector<GifTiming>* timings)
        : options_(options), timings_(timings)
    {
    }

    std::optional<std::string> Canvas(unsigned width, unsigned height) override
    {
        // Comes before any allocation, so a huge declared size costs no memory.
        if (auto refused = OversizedPicture(width, height))
            return refused;
        if (width == 0 || height == 0)
            return Size(width, height) + ": the picture is empty";
        if (!Strip(width, height) && !options_.Fit)
            return Size(width, height) +
                   ": a picture is 8x8, 8 wide and 8*k high, or 8*k wide and 8 high; --fit scales any other size "
                   "to 8x8";
        width_ = width;
        height_ = height;
        // Level 0 is off, so what no layer covers stays dark. Layer also takes a canvas that is
        // not empty as the sign that this call has happened.
        canvas_.assign(std::size_t{width} * height, 0);
        if (!Strip(width, height)) {
            const unsigned longer = std::max(width, height);
            // The longer side becomes 8 and the shorter keeps its proportion, but at least 1:
            // 100x50 becomes 8x4, and 1000x10 becomes 8x1, although 0.08 rounds to 0.
            fitWidth_ = std::max(1u, static_cast<unsigned>(std::lround(8.0 * width / longer)));
            fitHeight_ = std::max(1u, static_cast<unsigned>(std::lround(8.0 * height / longer)));
            // Pixels wholly inside a span have equal weights, so covered[1] stands for all of
            // them. The spans are appended, which relies on Canvas being called once.
            for (const auto& covered : Spans(width, fitWidth_))
                columns_.push_back({covered.front().first, covered.back().first, covered.front().second,
                                    covered.back().second, covered.size() > 2 ? covered[1].second : 0.0});
            rows_ = Spans(height, fitHeight_);
        }
        // A GIF's blocks, walked already, say how many frames its images make.
        if (timings_) {
            // An 8x24 strip makes 3 frames of each image, any scaled picture 1. This only reserves
            // memory; Cut enforces the limit.
            const std::uint64_t each = Strip(width, height) ? std::max(width, height) / 8 : 1;
            frames_.reserve(std::min<std::uint64_t>(timings_->size() * each, kMaxImageFrames));
        }
        return std::nullopt;
    }

    std::optional<std::string> Layer(PictureLayer layer) override
    {
        if (canvas_.empty())
            return Refusal("an image before the picture's size");
        if (auto refused = TooManyFrames(++layers_))
            return refused;
        // Summed over all layers, because many images can each be within the size limit and still
        // be too much work together.
        decoded_ += std::uint64_t{layer.Width} * layer.Height;
        if (decoded_ > kMaxDecodedPixels)
            return Refusal("its frames hold more than " + std::to_string(kMaxDecodedPixels) + " pixels in all");
        // Blend reads four bytes a pixel without checking, so the length has to match exactly.
        if (layer.Rgba.size() != std::size_t{layer.Width} * layer.Height * 4)
            return Refusal("an image's pixels do not match its size");
        // layers_ was raised above and counts from 1, hence the - 1. A listed timing replaces the
        // decoder's values; layers beyond the list keep their own.
        if (timings_ && layers_ <= timings_->size()) {
            layer.DelayCentiseconds = (*timings_)[layers_ - 1].DelayCentiseconds;
            layer.After = (*timings_)[layers_ - 1].After;
        }

        std::vector<std::uint8_t> saved;
        // Copied before drawing, since this disposal brings back the canvas as it was before the
        // layer.
        if (layer.After == Disposal::Previous)
            saved = canvas_;
        // Added in 64 bits, where Left + Width cannot wrap. A layer at Left 6 and 5 wide on a
        // canvas of 8 ends at 8.
        const unsigned right = std::min<std::uint64_t>(width_, std::uint64_t{layer.Left} + layer.Width);
        const unsigned bottom = std::min<std::uint64_t>(height_, std::uint64_t{layer.Top} + layer.Height);
        // Rows as wide as the canvas follow one another in both: one run,
        // long enough for the vector loop however narrow the canvas. A layer
        // wholly off the canvas draws nothing.
        if (layer.Left == 0 && layer.Width == width_ && layer.Top < bottom)
            Blend(layer.Rgba.data(), &canvas_[layer.Top * std::size_t{width_}],
                  std::size_t{width_} * (bottom - layer.Top));
        else if (layer.Left < right)
            for (unsigned y = layer.Top; y < bottom; ++y)
                Blend(&layer.Rgba[(y - layer.Top) * std::size_t{layer.Width} * 4],
                      &canvas_[y * std::size_t{width_} + layer.Left], right - layer.Left);

        std::optional<std::chrono::milliseconds> hold;
        if (layer.DelayCentiseconds)
            hold = GifDelay(*layer.DelayCentiseconds);
        // Cut before the disposal, which shapes only what the next layer is drawn on.
        if (auto refused = Cut(hold))
            return refused;

        // Clears the layer's area, clipped to the canvas, to off and not to a background colour
        // from the file.
        if (layer.After == Disposal::Background)
            for (unsigned y = layer.Top; y < bottom; ++y)
                for (unsigned x = layer.Left; x < right; ++x)
                    canvas_[y * std::size_t{width_} + x] = 0;
        else if (layer.After == Disposal::Previous)
            canvas_ = std::move(saved);
        return std::nullopt;
    }

    // Moves the frames out, so it is for one call after decoding.
    std::vector<Frame> Take() { return std::move(frames_); }

private:
    std::optional<std::string> Cut(std::optional<std::chrono::milliseconds> hold)
    {
        if (Strip(width_, height_)) {
            const unsigned count = std::max(width_, height_) / 8;
            // Tested for the whole strip at once, so either all its frames are added or none.
            if (frames_.size() + count > static_cast<std::size_t>(kMaxImageFrames))
                return Refusal("more than " + std::to_string(kMaxImageFrames) + " frames");
            for (unsigned k = 0; k < count; ++k) {
                // A strip 24 wide and 8 high has its frame 2 at left 16, top 0. The canvas width
                // is the stride, so the rows of a wide strip's frame are found 24 levels apart.
                const unsigned left = width_ == 8 ? 0 : k * 8;
                const unsigned top = width_ == 8 ? k * 8 : 0;
                frames_.push_back({Quantised(&canvas_[top * std::size_t{width_} + left], width_, options_), hold});
            }
            return std::nullopt;
        }
        if (frames_.size() + 1 > static_cast<std::size_t>(kMaxImageFrames))
            return Refusal("more than " + std::to_string(kMaxImageFrames) + " frames");
        Levels levels{};
        // Centres the scaled picture: a height of 4 leaves 2 dark rows above and below, a height
        // of 5 leaves 1 above and 2 below.
        const unsigned offsetX = (8 - fitWidth_) / 2;
        const unsigned offsetY = (8 - fitHeight_) / 2;
        // Each target level is the average of the source area it covers: a row's weighted sum
        // times that row's weight, added up over the rows of the span.
        for (unsigned ty = 0; ty < fitHeight_; ++ty)
            for (const auto& [sy, wy] : rows_[ty]) {
                const std::uint8_t* row = &canvas_[sy * std::size_t{width_}];
                for (unsigned tx = 0; tx < fitWidth_; ++tx) {
                    // The pixels wholly inside the span weigh alike: summed as integers.
                    const Span& span = columns_[tx];
                    std::uint32_t inner = 0;
                    for (unsigned sx = span.First + 1; sx < span.Last; ++sx)
                        inner += row[sx];
                    double sum = row[span.First] * span.FirstWeight + inner * span.InnerWeight;
                    // With First and Last the same pixel, FirstWeight already holds its whole
                    // share.
                    if (span.Last != span.First)
                        sum += row[span.Last] * span.LastWeight;
                    levels[(offsetY + ty) * 8 + offsetX + tx] += sum * wy;
                }
            }
        frames_.push_back({Quantised(levels, options_), hold});
        return std::nullopt;
    }

    const PictureOptions& options_;
    const std::vector<GifTiming>* timings_;
    unsigned width_ = 0;
    unsigned height_ = 0;
    // One level a pixel, row by row, kept from layer to layer so that later images draw over
    // earlier ones.
    std::vector<std::uint8_t> canvas_;
    // This and the three members after it are filled only for a picture that is scaled.
    unsigned fitWidth_ = 0;
    unsigned fitHeight_ = 0;
    std::vector<Span> columns_;
    std::vector<std::vector<std::pair<unsigned, double>>> rows_;
    std::uint64_t layers_ = 0;
    std::uint64_t decoded_ = 0;
    std::vector<Frame> frames_;
};

// Does not check bounds: the caller must know that at + 3 is inside. Each byte is widened before
// the shift, as 24 places could reach the sign bit of an int.
std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
}

unsigned LittleEndian16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return bytes[at] | unsigned{bytes[at + 1]} << 8;
}

} // namespace

std::optional<std::string> OversizedPicture(std::uint64_t width, std::uint64_t height)
{
    // Each side is tested by itself too, which catches a product that wraps and a huge side next
    // to a 0.
    if (width * height > kMaxPicturePixels || width > kMaxPicturePixels || height > kMaxPicturePixels)
        return Size(width, height) + ": larger than " + std::to_string(kMaxPicturePixels / (1024 * 1024)) +
               " megapixels";
    return std::nullopt;
}

std::optional<std::string> TooManyFrames(std::uint64_t frames)
{
    if (frames > static_cast<std::uint64_t>(kMaxImageFrames))
        return "more than " + std::to_string(kMaxImageFrames) + " frames";
    return std::nullopt;
}

std::variant<std::vector<Frame>, std::string> PictureFrames(const PictureDecoder& decode, const PictureOptions& options,
                                                            const std::vector<GifTiming>* timings)
{
    FrameCollector collector(options, timings);
    // A refusal by the collector comes back through the decoder, and the frames gathered until
    // then are dropped.
    if (auto refused = decode(collector))
        return *refused;
    std::vector<Frame> frames = collector.Take();
    // A decoder may succeed without ever handing over a layer.
    if (frames.empty())
        return Refusal("it holds no image");
    return frames;
}

std::chrono::milliseconds GifDelay(unsigned centiseconds)
{
    // 0 and 1 are played as 100 ms; from 2 on the delay counts as written, so 2 is 20 ms.
    return std::chrono::milliseconds(centiseconds <= 1 ? 100 : 10 * std::int64_t{centiseconds});
}

unsigned GifCentiseconds(std::optional<std::chrono::milliseconds> hold)
{
    const auto ms = hold.value_or(kDefaultHold).count();
    // Adding 5 rounds to the nearest hundredth: 125 ms gives 13. The lower bound is 2 because
    // GifDelay would read a 1 back as 100 ms; the upper is the most the 16-bit field holds.
    return static_cast<unsigned>(std::clamp<std::int64_t>((ms + 5) / 10, 2, 65535));
}

std::optional<std::string> CheckPngHeader(std::span<const std::uint8_t> bytes)
{
    // The signature, then IHDR first: its length, type, width and height.
    if (bytes.size() < 24 || bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R')
        return Refusal("truncated: no PNG header");
    // Signature, length and type take 16 bytes, so the height ends at byte 23, the last one the
    // size test assures.
    return OversizedPicture(BigEndian32(bytes, 16), BigEndian32(bytes, 20));
}

// Walks the blocks without decompressing and gives one timing for each image, in file order. The
// position moves by lengths the file declares and may pass the end; it is compared with the size
// before the next read, which makes that a truncation.
std::variant<std::vector<GifTiming>, std::string> GifTimings(std::span<const std::uint8_t> bytes)
{
    // GIF89a: the signature, the logical screen, its colour table, then
    // blocks until the trailer.
    if (bytes.size() < 13)
        return Refusal("truncated: no GIF header");
    if (auto refused = OversizedPicture(LittleEndian16(bytes, 6), LittleEndian16(bytes, 8)))
        return *refused;
    std::size_t at = 13;
    // The high bit announces a colour table, and the low three bits n give it 2^(n+1) entries of 3
    // bytes: 7 means 3 << 8, or 768 bytes.
    if (bytes[10] & 0x80)
        at += 3u << ((bytes[10] & 7) + 1);
    // Steps over chunks, each headed by its length, to the zero length that ends them, and then
    // past that. False means the file ended first.
    auto subBlocks = [&]() {
        while (at < bytes.size() && bytes[at] != 0)
            at += 1 + bytes[at];
        if (at >= bytes.size())
            return false;
        ++at;
        return true;
    };
    std::uint64_t images = 0;
    std::vector<GifTiming> timings;
    std::optional<GifTiming> control; // the extension's for the next image
    while (at < bytes.size()) {
        switch (bytes[at]) {
        case 0x3B:
            if (images == 0)
                return Refusal("it holds no image");
            return timings;
        case 0x21:
            // A graphic control extension: 4 bytes of packed fields, the
            // delay (little-endian) and the transparent index (GIF89a, 23).
            if (at + 7 < bytes.size() && bytes[at + 1] == 0xF9 && bytes[at + 2] == 4) {
                // Disposal is in bits 2 to 4: a packed byte of 0x08 gives 2, Background. Values
                // other than 2 and 3 count as Keep.
                const unsigned disposal = (bytes[at + 3] >> 2) & 7;
                control = GifTiming{LittleEndian16(bytes, at + 4), disposal == 2   ? Disposal::Background
                                                                   : disposal == 3 ? Disposal::Previous
                                                                                   : Disposal::Keep};
            }
            // Skips the introducer and label of any extension. The control fields were only looked
            // at, so subBlocks walks over them as well.
            at += 2;
            if (!subBlocks())
                return Refusal("truncated in an extension block");
            break;
        case 0x2C: {
            timings.push_back(control.value_or(GifTiming{}));
            // A control extension serves one image; without the reset its delay would pass to the
            // next.
            control.reset();
            if (auto refused = TooManyFrames(++images))
                return *refused;
            if (at + 10 > bytes.size())
                return Refusal("truncated in an image descriptor");
            // An image declares its own size apart from the screen's, so the limit is tested
            // again.
            if (auto refused = OversizedPicture(LittleEndian16(bytes, at + 5), LittleEndian16(bytes, at + 7)))
                return *refused;
            const std::uint8_t packed = bytes[at + 9];
            at += 10;
            if (packed & 0x80)
                at += 3u << ((packed & 7) + 1);
            ++at; // the LZW code size
            if (!subBlocks())
                return Refusal("truncated in image " + std::to_string(images));
            break;
        }
        default:
            return Refusal("a broken block at byte " + std::to_string(at));
        }
    }
    // The blocks ran out before the trailer.
    return Refusal("truncated: no end after image " + std::to_string(images));
}

// Copies the GIF with new delays, one for each image in order; images beyond the list get 0.
// Disposal and transparency stay as they were. Gives nothing if a block is cut short or unknown or
// the trailer is missing, and leaves out what follows the trailer.
std::optional<std::vector<std::uint8_t>> GifWithDelays(std::span<const std::uint8_t> gif,
                                                       const std::vector<unsigned>& centiseconds)
{
    if (gif.size() < 13)
        return std::nullopt;
    std::size_t at = 13;
    if (gif[10] & 0x80)
        at += 3u << ((gif[10] & 7) + 1);
    // The table's declared length may reach past the end, where the copy below must not go.
    if (at > gif.size())
        return std::nullopt;
    std::vector<std::uint8_t> out(gif.begin(), gif.begin() + static_cast<std::ptrdiff_t>(at));
    // Sub-blocks from `from` to their terminator, copied; false if cut short.
    auto copyBlocks = [&](std::size_t from) {
        std::size_t end = from;
        while (end < gif.size() && gif[end] != 0)
            end += 1 + gif[end];
        if (end >= gif.size())
            return false;
        out.insert(out.end(), gif.begin() + static_cast<std::ptrdiff_t>(from),
                   gif.begin() + static_cast<std::ptrdiff_t>(end + 1));
        // Moves the main position past what was copied, which is how the loop below advances.
        at = end + 1;
        return true;
    };
    const std::string_view netscape = "NETSCAPE2.0";
    const std::string_view text(reinterpret_cast<const char*>(gif.data()), gif.size());
    // The looping block is added only if its name occurs nowhere in the file, and goes before the
    // first block. 0x0B is the name's length; the loop count of 0 means forever.
    if (text.find(netscape) == std::string_view::npos) {
        out.insert(out.end(), {0x21, 0xFF, 0x0B});
        out.insert(out.end(), netscape.begin(), netscape.end());
        out.insert(out.end(), {0x03, 0x01, 0x00, 0x00, 0x00});
    }
    std::size_t image = 0;
    // Whether the image to come already has a control extension in the output.
    bool controlled = false;
    // Reads image at the moment of the call, so it serves the image about to come until the count
    // goes up.
    auto delay = [&]() { return image < centiseconds.size() ? centiseconds[image] : 0u; };
    while (at < gif.size()) {
        const std::uint8_t kind = gif[at];
        if (kind == 0x3B) {
            out.push_back(kind);
            return out;
        }
        if (kind == 0x21 && at + 1 < gif.size()) {
            const std::size_t start = out.size();
            out.insert(out.end(), {gif[at], gif[at + 1]});
            const bool control = gif[at + 1] == 0xF9;
            if (!copyBlocks(at + 2))
                return std::nullopt;
            // Patched in the copy, as the input is read-only. The 8 bytes are introducer, label,
            // length 4, four fields and terminator; the delay is at 4 and 5, low byte first, so
            // 300 becomes 0x2C, 0x01.
            if (control && out.size() >= start + 8 && out[start + 2] == 4) {
                out[start + 4] = static_cast<std::uint8_t>(delay());
                out[start + 5] = static_cast<std::uint8_t>(delay() >> 8);
                controlled = true;
            }
        } else if (kind == 0x2C && at + 10 <= gif.size()) {
            // An image without a control extension gets one holding just the delay, with its other
            // fields 0. It has to stand before the image descriptor.
            if (!controlled)
                out.insert(out.end(), {0x21, 0xF9, 0x04, 0x00, static_cast<std::uint8_t>(delay()),
                                       static_cast<std::uint8_t>(delay() >> 8), 0x00, 0x00});
            // Descriptor, local colour table and code size are copied as one run; copyBlocks then
            // takes the pixel data from there.
            std::size_t end = at + 10;
            if (gif[at + 9] & 0x80)
                end += 3u << ((gif[at + 9] & 7) + 1);
            ++end; // the LZW code size
            if (end > gif.size())
                return std::nullopt;
            out.insert(out.end(), gif.begin() + static_cast<std::ptrdiff_t>(at),
                       gif.begin() + static_cast<std::ptrdiff_t>(end));
            if (!copyBlocks(end))
                return std::nullopt;
            ++image;
            controlled = false;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Makes one tall image with the frames top to bottom, each LED a square of scale by scale pixels:
// 2 frames at scale 4 give 32x64.
std::variant<std::vector<PictureImage>, std::string> StripImage(const std::vector<Frame>& frames, unsigned scale)
{
    const std::uint64_t side = 8ull * scale;
    if (frames.empty())
        return Refusal("no frame to write");
    // What the readers take back, no more.
    if (frames.size() > static_cast<std::size_t>(kMaxImageFrames))
        return Refusal(std::to_string(frames.size()) + " frames, more than a picture holds (" +
                       std::to_string(kMaxImageFrames) + ")");
    // Comes before the pixels are allocated.
    if (auto refused = OversizedPicture(side, side * frames.size()))
        return *refused;
    PictureImage image{static_cast<unsigned>(side), static_cast<unsigned>(side * frames.size()), {}, 0};
    image.Grey.resize(std::size_t{image.Width} * image.Height);
    // At scale 4, pixel x 13, y 6 of frame 1 shows column 3 of row 1 and lies in image row 38.
    for (std::size_t k = 0; k < frames.size(); ++k)
        for (unsigned y = 0; y < side; ++y)
            for (unsigned x = 0; x < side; ++x)
                if (Lit(frames[k].Rows, static_cast<int>(y / scale), static_cast<int>(x / scale)))
                    image.Grey[(k * side + y) * side + x] = 255;
    return std::vector<PictureImage>{std::move(image)};
}

// Makes one image for each frame, with its hold as a GIF delay, where StripImage joins them and
// keeps no times.
std::variant<std::vector<PictureImage>, std::string> FrameImages(const std::vector<Frame>& frames, unsigned scale)
{
    const std::uint64_t side = 8ull * scale;
    if (frames.empty())
        return Refusal("no frame to write");
    // What the readers take back, no more.
    if (frames.size() > static_cast<std::size_t>(kMaxImageFrames))
        return Refusal(std::to_string(frames.size()) + " frames, more than a picture holds (" +
                       std::to_string(kMaxImageFrames) + ")");
    // The limit is on all frames together, as for a strip, although each becomes an image of its
    // own.
    if (auto refused = OversizedPicture(side, side * frames.size()))
        return *refused;
    std::vector<PictureImage> images;
    for (const Frame& frame : frames) {
        // A frame without a hold gets the default one through GifCentiseconds.
        PictureImage image{static_cast<unsigned>(side), static_cast<unsigned>(side), {}, GifCentiseconds(frame.Hold)};
        image.Grey.resize(side * side);
        for (unsigned y = 0; y < side; ++y)
            for (unsigned x = 0; x < side; ++x)
                if (Lit(frame.Rows, static_cast<int>(y / scale), static_cast<int>(x / scale)))
                    image.Grey[y * side + x] = 255;
        images.push_back(std::move(image));
    }
    return images;
}

} // namespace animation
