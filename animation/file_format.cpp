/*
 * Ties the program's file formats together: one table describes them, a detector guesses a format
 * from the first bytes, and two switches send reading and writing to the code for each format.
 * Text formats go through the play, editor and C array functions as views of the bytes; PNG, GIF
 * and JPEG go to the codec passed in, while BMP and Netpbm have decoders of their own. Results are
 * variants that hold either the whole answer or a refusal text, and a refusal from a lower step is
 * passed on unchanged. Nothing here keeps state between calls.
 */
#include "animation/file_format.h"

#include "animation/bmp_image.h"
#include "animation/editor_formats.h"
#include "animation/netpbm_image.h"
#include "animation/play_format.h"

#include <array>

namespace animation {

namespace {

using Refusal = std::string;

// clang-format off
constexpr std::array<FormatInfo, 10> kFormats{{
    {FileFormat::Play, "play", ".txt", "Frames as text", true, true,
     "every frame and its own hold (@MS); a frame without one keeps none"},
    {FileFormat::Png, "png", ".png", "PNG picture", true, true,
     "read: every frame of a strip, or one scaled to fit; written: a strip 8 wide, one frame under another; "
     "frame times are lost"},
    {FileFormat::Gif, "gif", ".gif", "GIF picture", true, true,
     "every frame with its delay in hundredths of a second (0 and 1 show as 100 ms); written, a frame "
     "without a hold gets 100 ms and a hold is rounded to 10 ms"},
    {FileFormat::Jpeg, "jpeg", ".jpg .jpeg", "JPEG picture", true, false,
     "read only: one picture, scaled to fit or a strip"},
    {FileFormat::Bmp, "bmp", ".bmp", "Windows bitmap", true, false,
     "read only: one picture, uncompressed, scaled to fit or a strip"},
    {FileFormat::Netpbm, "netpbm", ".pbm .pgm", "PBM or PGM picture", true, false,
     "read only: 8x8 or a strip, by --threshold on its own grey scale"},
    {FileFormat::HexWords, "hex", ".txt", "16-digit words (web editor)", true, true,
     "the frames, one word each, row 0 the lowest byte; frame times are lost"},
    {FileFormat::CWords, "c", ".h", "C array of 64-bit words", true, true,
     "the frames as uint64_t words and, where a frame has its own hold, every frame's in a second array"},
    {FileFormat::CBits, "c-bits", ".h", "C array of binary rows", true, true,
     "the frames as rows of 0b literals, leftmost LED the high bit, and holds as for c"},
    {FileFormat::LedsText, "leds", ".leds", "Desktop matrix editor (.leds)", true, false,
     "read only: 8x8 frames, any colour but 000000 lit; such files keep no frame times"},
}};
// clang-format on

bool Starts(std::span<const std::uint8_t> bytes, std::string_view prefix)
{
    // The size test must come first, since std::equal reads as many bytes as the prefix has. The
    // cast matters where char is signed: '\x89' would then be -119 and never equal the byte 137.
    return bytes.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                      [](char p, std::uint8_t b) { return static_cast<std::uint8_t>(p) == b; });
}

// The view owns nothing, so it is valid only while the bytes are.
std::string_view Text(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// PictureFrames supplies the sink and the lambda runs the codec against it, so the codec never
// sees the options. Only GIF passes timings; for the other kinds the pointer stays null.
std::variant<std::vector<Frame>, std::string> Decoded(const PictureCodec& codec, PictureKind kind,
                                                      std::span<const std::uint8_t> bytes,
                                                      const PictureOptions& options,
                                                      const std::vector<GifTiming>* timings = nullptr)
{
    return PictureFrames([&](PictureSink& sink) { return codec.Decode(kind, bytes, sink); }, options, timings);
}

} // namespace

// The span points into a constant with static lifetime, so callers may keep it.
std::span<const FormatInfo> Formats() { return kFormats; }

const FormatInfo& Describe(FileFormat format)
{
    // The lookup compares the Format field, so the table's order may differ from the enum's, as it
    // does now.
    for (const FormatInfo& info : kFormats)
        if (info.Format == format)
            return info;
    // Reached only for a value without a row in the table; the Play entry then stands in, so that
    // the reference is always valid. A new format needs its own row.
    return kFormats.front();
}

// The match is exact and case-sensitive: "png" is found, "PNG" or ".png" is not.
std::optional<FileFormat> FormatNamed(std::string_view name)
{
    for (const FormatInfo& info : kFormats)
        if (info.Name == name)
            return info.Format;
    return std::nullopt;
}

// Binary signatures are tried before the bytes are searched as text. Nothing is returned for text
// in the play format, so the caller has to decide what an empty answer means.
std::optional<FileFormat> DetectFormat(std::span<const std::uint8_t> bytes)
{
    if (Starts(bytes, "\x89PNG\r\n\x1a\n"))
        return FileFormat::Png;
    if (Starts(bytes, "GIF87a") || Starts(bytes, "GIF89a"))
        return FileFormat::Gif;
    if (Starts(bytes, "\xFF\xD8\xFF"))
        return FileFormat::Jpeg;
    if (Starts(bytes, "BM"))
        return FileFormat::Bmp;
    // P1 and P4 are PBM, P2 and P5 are PGM, each as text and as binary. The colour kinds P3 and P6
    // are left out.
    if (bytes.size() >= 3 && bytes[0] == 'P' &&
        (bytes[1] == '1' || bytes[1] == '2' || bytes[1] == '4' || bytes[1] == '5'))
        return FileFormat::Netpbm;
    const std::string_view text = Text(bytes);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text.substr(first, 7) == "{header")
        return FileFormat::LedsText;
    // An array declaration has its '[' and '=' before the first '{', as in "frames[] = {". A
    // missing '=' gives npos, which is larger than any position, so the comparison fails as it
    // should.
    const std::size_t brace = text.find('{');
    const std::size_t bracket = text.find('[');
    if (brace != std::string_view::npos && bracket != std::string_view::npos && bracket < brace &&
        text.find('=') < brace) {
        // Only the text before the brace is searched for the type. "int64_t" is also found inside
        // "uint64_t"; any other element type counts as rows. Reading treats both answers alike.
        const std::string_view declaration = text.substr(0, brace);
        return declaration.find("int64_t") != std::string_view::npos ||
                       declaration.find("long long") != std::string_view::npos
                   ? FileFormat::CWords
                   : FileFormat::CBits;
    }
    // The '|' is required: words separated by line breaks alone stay undetected, because the play
    // format can look the same. The 'x' lets words with a 0x prefix through.
    if (text.find('|') != std::string_view::npos &&
        text.find_first_not_of("0123456789abcdefABCDEFxX| \t\r\n") == std::string_view::npos)
        return FileFormat::HexWords;
    return std::nullopt;
}

std::variant<std::vector<Frame>, std::string> ReadAnimation(FileFormat format, std::span<const std::uint8_t> bytes,
                                                            const PictureOptions& options, const PictureCodec& codec)
{
    switch (format) {
    case FileFormat::Play: {
        auto parsed = ParseFrames(Text(bytes));
        if (const auto* error = std::get_if<FrameError>(&parsed))
            return Describe(*error);
        auto& frames = std::get<std::vector<Frame>>(parsed);
        // Parsing can succeed without finding a frame, and that is refused here.
        if (frames.empty())
            return Refusal("holds no frame");
        // The name is a reference into the variant, so without the move the whole list would be
        // copied.
        return std::move(frames);
    }
    // Neither the codec nor any option but the threshold plays a part here, and the frames get no
    // hold.
    case FileFormat::Netpbm: {
        auto pictured = ImageFrames(bytes, options.Threshold);
        if (auto* refusal = std::get_if<std::string>(&pictured))
            return std::move(*refusal);
        std::vector<Frame> frames;
        for (const MatrixRows& rows : std::get<std::vector<MatrixRows>>(pictured))
            frames.push_back({rows, std::nullopt});
        return frames;
    }
    case FileFormat::Png:
        // The header check runs before the codec is given any of the file.
        if (auto refused = CheckPngHeader(bytes))
            return *refused;
        return Decoded(codec, PictureKind::Png, bytes, options);
    case FileFormat::Gif: {
        // The timings are read from the raw bytes in a separate pass before decoding. They live in
        // this scope, which outlasts the call that takes their address.
        const auto timings = GifTimings(bytes);
        if (const auto* refused = std::get_if<std::string>(&timings))
            return *refused;
        return Decoded(codec, PictureKind::Gif, bytes, options, &std::get<std::vector<GifTiming>>(timings));
    }
    case FileFormat::Jpeg:
        return Decoded(codec, PictureKind::Jpeg, bytes, options);
    case FileFormat::Bmp:
        return PictureFrames([&](PictureSink& sink) { return DecodeBmp(bytes, sink); }, options);
    case FileFormat::HexWords:
        return ReadHexWords(Text(bytes));
    case FileFormat::CWords:
    case FileFormat::CBits:
        return ReadCArrays(Text(bytes));
    case FileFormat::LedsText:
        return ReadLedsText(Text(bytes));
    }
    return Refusal("an unknown format");
}

std::variant<std::vector<std::uint8_t>, std::string> WriteAnimation(FileFormat format, const std::vector<Frame>& frames,
                                                                    const WriteOptions& options,
                                                                    const PictureCodec& codec)
{
    if (frames.empty())
        return Refusal("no frame to write");
    // Checked for every format, so a scale of 0 is refused even for text, which doesn't use it.
    if (options.Scale < 1 || options.Scale > 256)
        return Refusal("a scale of " + std::to_string(options.Scale) + ", not from 1 to 256");
    switch (format) {
    case FileFormat::Play: {
        std::string text;
        for (const Frame& frame : frames)
            text += FrameLine(frame) + "\n";
        return Bytes(text);
    }
    case FileFormat::Png:
    case FileFormat::Gif: {
        // PNG takes a strip and GIF an image per frame, but both come as a list, so one call
        // encodes either.
        auto images = format == FileFormat::Png ? StripImage(frames, options.Scale)
                                                : FrameImages(frames, options.Scale);
        if (auto* refusal = std::get_if<std::string>(&images))
            return std::move(*refusal);
        return codec.Encode(format == FileFormat::Png ? PictureKind::Png : PictureKind::Gif,
                            std::get<std::vector<PictureImage>>(images));
    }
    case FileFormat::HexWords:
        return Bytes(WriteHexWords(frames));
    case FileFormat::CWords:
        return Bytes(WriteCArrays(frames, CArrayForm::Words));
    case FileFormat::CBits:
        return Bytes(WriteCArrays(frames, CArrayForm::Bits));
    // These cases must agree with the Writable flags in the table, which this function doesn't
    // consult.
    case FileFormat::Jpeg:
    case FileFormat::Bmp:
    case FileFormat::Netpbm:
    case FileFormat::LedsText:
        break;
    }
    return Refusal(std::string(Describe(format).Name) + " is read, not written");
}

} // namespace animation
