// Every file format read and written: a fixture per format read to the
// frames and holds expected, round trips through each format written, the
// portable picture rules over a codec the test drives, and the bounds that
// refuse a picture before it is decoded. The same cases run on Windows
// under Wine, where the platform codec is WIC.

#include "animation/bmp_image.h"
#include "animation/editor_formats.h"
#include "animation/file_format.h"
#include "animation/picture_frames.h"
#include "animation/play_format.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <string>

using namespace animation;
using namespace std::chrono_literals;

namespace doctest {
template <> struct StringMaker<std::vector<Frame>> {
    static String convert(const std::vector<Frame>& frames)
    {
        std::string text;
        for (const Frame& frame : frames)
            text += "[" + FrameLine(frame) + "] ";
        return text.c_str();
    }
};
} // namespace doctest

namespace {

using Bytes = std::vector<std::uint8_t>;

const MatrixRows kF{0x0F, 0x01, 0x07, 0x01, 0x00, 0x00, 0x00, 0x00};
const MatrixRows kDiagonal{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
const MatrixRows kLeftHalf{0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F};
const MatrixRows kDark{};

Bytes Of(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::vector<Frame> Read(FileFormat format, const Bytes& bytes, const PictureOptions& options = {})
{
    auto read = ReadAnimation(format, bytes, options);
    if (const auto* refusal = std::get_if<std::string>(&read))
        FAIL_CHECK("refused: " << *refusal);
    return read.index() == 0 ? std::get<std::vector<Frame>>(read) : std::vector<Frame>{};
}

std::string Refusal(FileFormat format, const Bytes& bytes, const PictureOptions& options = {})
{
    auto read = ReadAnimation(format, bytes, options);
    if (const auto* refusal = std::get_if<std::string>(&read))
        return *refusal;
    return "(read " + std::to_string(std::get<std::vector<Frame>>(read).size()) + " frames)";
}

Bytes Written(FileFormat format, const std::vector<Frame>& frames, unsigned scale = 1)
{
    auto written = WriteAnimation(format, frames, {scale});
    if (const auto* refusal = std::get_if<std::string>(&written))
        FAIL("not written: " << *refusal);
    return std::get<Bytes>(written);
}

// An animated GIF made with ImageMagick: an 8x8 frame of the left half lit
// for 7/100 s, then a 2x1 image at (6, 7) drawn over it with a delay of 0.
const Bytes kAnimatedGif{
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x08, 0x00, 0x08, 0x00, 0xF0, 0x01, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF,
    0xFF, 0x21, 0xF9, 0x04, 0x04, 0x07, 0x00, 0x00, 0x00, 0x21, 0xFF, 0x0B, 0x4E, 0x45, 0x54, 0x53, 0x43, 0x41,
    0x50, 0x45, 0x32, 0x2E, 0x30, 0x03, 0x01, 0x00, 0x00, 0x00, 0x21, 0xFF, 0x0B, 0x49, 0x6D, 0x61, 0x67, 0x65,
    0x4D, 0x61, 0x67, 0x69, 0x63, 0x6B, 0x0E, 0x67, 0x61, 0x6D, 0x6D, 0x61, 0x3D, 0x30, 0x2E, 0x34, 0x35, 0x34,
    0x35, 0x34, 0x35, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x08, 0x00, 0x00, 0x02, 0x0D, 0x8C, 0x03,
    0x09, 0x87, 0xCA, 0xBA, 0x0E, 0x7C, 0x4E, 0x56, 0x33, 0x6D, 0x2A, 0x00, 0x21, 0xF9, 0x04, 0x04, 0x00, 0x00,
    0x00, 0x00, 0x21, 0xFF, 0x0B, 0x49, 0x6D, 0x61, 0x67, 0x65, 0x4D, 0x61, 0x67, 0x69, 0x63, 0x6B, 0x0E, 0x67,
    0x61, 0x6D, 0x6D, 0x61, 0x3D, 0x30, 0x2E, 0x34, 0x35, 0x34, 0x35, 0x34, 0x35, 0x00, 0x2C, 0x06, 0x00, 0x07,
    0x00, 0x02, 0x00, 0x01, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x02, 0x02, 0x04, 0x0A, 0x00, 0x3B,
};

// A grey JPEG strip of 16x8 made with ImageMagick: the left half of the
// first frame white, the second frame black.
const Bytes kJpegStrip{
    0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
    0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02, 0x01, 0x01, 0x01, 0x02, 0x02, 0x02,
    0x02, 0x02, 0x04, 0x03, 0x02, 0x02, 0x02, 0x02, 0x05, 0x04, 0x04, 0x03, 0x04, 0x06, 0x05, 0x06, 0x06, 0x06, 0x05,
    0x06, 0x06, 0x06, 0x07, 0x09, 0x08, 0x06, 0x07, 0x09, 0x07, 0x06, 0x06, 0x08, 0x0B, 0x08, 0x09, 0x0A, 0x0A, 0x0A,
    0x0A, 0x0A, 0x06, 0x08, 0x0B, 0x0C, 0x0B, 0x0A, 0x0C, 0x09, 0x0A, 0x0A, 0x0A, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00,
    0x08, 0x00, 0x10, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xC4, 0x00, 0x15, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x09, 0xFF, 0xC4, 0x00, 0x18, 0x10, 0x00, 0x02, 0x03,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x48, 0x86, 0xC5, 0xFF,
    0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x2F, 0x39, 0x17, 0x6E, 0xD8, 0x04, 0x01, 0x3F, 0xFF, 0xD9,
};

void Put16(Bytes& bytes, unsigned value) { bytes.insert(bytes.end(), {std::uint8_t(value), std::uint8_t(value >> 8)}); }
void Put32(Bytes& bytes, std::uint32_t value)
{
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

// A 24-bit bitmap, bottom-up, of the frames side by side; `height` may
// claim more than is there.
Bytes Bitmap(const std::vector<MatrixRows>& frames, std::int32_t claimedHeight = 8)
{
    const unsigned width = 8 * static_cast<unsigned>(frames.size());
    const unsigned stride = (width * 3 + 3) / 4 * 4;
    Bytes bytes{'B', 'M'};
    Put32(bytes, 54 + stride * 8);
    Put32(bytes, 0);
    Put32(bytes, 54);
    Put32(bytes, 40);
    Put32(bytes, width);
    Put32(bytes, static_cast<std::uint32_t>(claimedHeight));
    Put16(bytes, 1);
    Put16(bytes, 24);
    for (int i = 0; i < 6; ++i)
        Put32(bytes, 0);
    for (int y = 7; y >= 0; --y) {
        for (unsigned x = 0; x < width; ++x) {
            const std::uint8_t level = Lit(frames[x / 8], y, static_cast<int>(x % 8)) ? 255 : 0;
            bytes.insert(bytes.end(), {level, level, level});
        }
        bytes.resize(bytes.size() + stride - width * 3);
    }
    return bytes;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A PNG that is only its signature and a header claiming the size, with a
// right checksum: nothing but the size can refuse it.
Bytes PngClaiming(std::uint32_t width, std::uint32_t height)
{
    Bytes bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    bytes.insert(bytes.end(), {8, 0, 0, 0, 0}); // 8-bit grey
    const std::uint32_t crc = Crc32(&bytes[12], 17);
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(crc >> shift));
    return bytes;
}

// A GIF of `count` copies of one frame, made from the codec's own GIF.
Bytes GifOfFrames(std::size_t count)
{
    const Bytes one = Written(FileFormat::Gif, {{kF, 50ms}});
    // The frame runs from its graphic control extension to the trailer.
    std::size_t start = 13;
    while (start + 2 < one.size() && !(one[start] == 0x21 && one[start + 1] == 0xF9 && one[start + 2] == 4))
        ++start;
    Bytes bytes(one.begin(), one.begin() + start);
    for (std::size_t i = 0; i < count; ++i)
        bytes.insert(bytes.end(), one.begin() + start, one.end() - 1);
    bytes.push_back(0x3B);
    return bytes;
}

// A codec the test drives: hands the sink a canvas and the layers given,
// and records whether it was asked at all.
class ScriptedCodec : public PictureCodec {
public:
    unsigned Width = 8, Height = 8;
    std::vector<PictureLayer> Layers;
    mutable bool Asked = false;

    std::optional<std::string> Decode(PictureKind, std::span<const std::uint8_t>, PictureSink& sink) const override
    {
        Asked = true;
        if (auto refused = sink.Canvas(Width, Height))
            return refused;
        for (const PictureLayer& layer : Layers)
            if (auto refused = sink.Layer(layer))
                return refused;
        return std::nullopt;
    }
    std::variant<Bytes, std::string> Encode(PictureKind, const std::vector<PictureImage>&) const override
    {
        return std::string("not written here");
    }
};

// A layer of one grey level (alpha 255) or of the levels given, row by row.
PictureLayer Grey(unsigned width, unsigned height, std::function<std::uint8_t(unsigned, unsigned)> level,
                  std::uint8_t alpha = 255)
{
    PictureLayer layer;
    layer.Width = width;
    layer.Height = height;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            const std::uint8_t v = level(x, y);
            layer.Rgba.insert(layer.Rgba.end(), {v, v, v, alpha});
        }
    return layer;
}

std::vector<Frame> Scripted(const ScriptedCodec& codec, const PictureOptions& options = {})
{
    auto read = ReadAnimation(FileFormat::Jpeg, Bytes{0xFF, 0xD8, 0xFF}, options, codec);
    if (const auto* refusal = std::get_if<std::string>(&read))
        FAIL("refused: " << *refusal);
    return std::get<std::vector<Frame>>(read);
}

int LitCount(const MatrixRows& rows)
{
    int count = 0;
    for (std::uint8_t row : rows)
        for (int c = 0; c < 8; ++c)
            count += (row >> c) & 1;
    return count;
}

} // namespace

TEST_CASE("each format's fixture reads to the frames and holds expected")
{
    struct Case {
        const char* Name;
        FileFormat Format;
        Bytes File;
        std::vector<Frame> Expected;
    };
    const std::vector<Case> cases = {
        {"play",
         FileFormat::Play,
         Of("0F 01 07 01 00 00 00 00 @30\n0102040810204080\n"),
         {{kF, 30ms}, {kDiagonal, std::nullopt}}},
        {"GIF by ImageMagick: a delay of 7, then 0 shown as 100 ms, the second image drawn over the first",
         FileFormat::Gif,
         kAnimatedGif,
         {{kLeftHalf, 70ms}, {{0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0xCF}, 100ms}}},
        {"JPEG strip by ImageMagick", FileFormat::Jpeg, kJpegStrip, {{kLeftHalf, std::nullopt}, {kDark, std::nullopt}}},
        {"BMP strip of two, bottom-up",
         FileFormat::Bmp,
         Bitmap({kF, kDiagonal}),
         {{kF, std::nullopt}, {kDiagonal, std::nullopt}}},
        {"web editor's words, '|' between",
         FileFormat::HexWords,
         Of("8040201008040201|000000000107010F\n"),
         {{kDiagonal, std::nullopt}, {kF, std::nullopt}}},
        {"web editor's words, one per line with 0x",
         FileFormat::HexWords,
         Of("0x8040201008040201\r\n\n"),
         {{kDiagonal, std::nullopt}}},
        {"C words with holds, comments and a #include",
         FileFormat::CWords,
         Of("#include <stdint.h>\n/* two */ const uint64_t anim[] = { 0x8040201008040201ULL, // one\n"
            " 0x000000000107010F };\nconst uint16_t anim_ms[] = { 0, 250 };\n"),
         {{kDiagonal, std::nullopt}, {kF, 250ms}}},
        {"C rows in binary, the leftmost LED the high bit",
         FileFormat::CBits,
         Of("const uint8_t f[][8] = {\n { 0b11110000, 0b10000000, 0b11100000, 0b10000000, 0, 0, 0, 0 },\n};\n"),
         {{kF, std::nullopt}}},
        {".leds: off is 000000, any colour lights",
         FileFormat::LedsText,
         Of("{header\nversion:1\n}\n{anim\nw:8\nh:8\n"
            "r:FF0000 FFFFFF 00FF00 0000FF 000000 000000 000000 000000\n"
            "r:FFFFFF000000000000000000000000000000000000000000\n"
            "r:FFFFFF FFFFFF FFFFFF 000000 000000 000000 000000 000000\n"
            "r:FFFFFF 000000 000000 000000 000000 000000 000000 000000\n"
            "r:000000 000000 000000 000000 000000 000000 000000 000000\n"
            "r:000000 000000 000000 000000 000000 000000 000000 000000\n"
            "r:000000 000000 000000 000000 000000 000000 000000 000000\n"
            "r:000000 000000 000000 000000 000000 000000 000000 000000\n}\n"),
         {{kF, std::nullopt}}},
    };
    for (const Case& c : cases) {
        const std::string name = c.Name;
        CAPTURE(name);
        CHECK(DetectFormat(c.File).value_or(FileFormat::Play) ==
              (c.Format == FileFormat::HexWords && c.File[0] != '8' ? FileFormat::Play : c.Format));
        CHECK(Read(c.Format, c.File) == c.Expected);
    }
}

TEST_CASE("every format written reads back as the frames, with the holds the format keeps")
{
    const std::vector<Frame> frames = {{kF, 30ms}, {kDiagonal, std::nullopt}, {kLeftHalf, 1230ms}};
    const std::vector<Frame> unheld = {{kF, std::nullopt}, {kDiagonal, std::nullopt}, {kLeftHalf, std::nullopt}};
    // A GIF gives every frame a delay: the default where it had none.
    const std::vector<Frame> gifHeld = {{kF, 30ms}, {kDiagonal, kDefaultHold}, {kLeftHalf, 1230ms}};
    struct Case {
        FileFormat Format;
        std::vector<Frame> Expected;
    };
    for (const Case& c : std::vector<Case>{{FileFormat::Play, frames},
                                           {FileFormat::Png, unheld},
                                           {FileFormat::Gif, gifHeld},
                                           {FileFormat::HexWords, unheld},
                                           {FileFormat::CWords, frames},
                                           {FileFormat::CBits, frames}}) {
        CAPTURE(Describe(c.Format).Name);
        CHECK(Describe(c.Format).Writable);
        const Bytes file = Written(c.Format, frames);
        CHECK(Read(c.Format, file) == c.Expected);
        // Each file tells its own format, so that it reads back without one
        // named (a hex word read as the play format comes back upside down).
        CHECK(DetectFormat(file).value_or(FileFormat::Play) == c.Format);
        CHECK(Read(DetectFormat(Written(c.Format, {frames[1]})).value_or(FileFormat::Play),
                   Written(c.Format, {frames[1]})) == std::vector<Frame>{c.Expected[1]});
    }
    // Pictures of more frames than the readers take are not written.
    const std::vector<Frame> tooMany(kMaxImageFrames + 1, {kF, std::nullopt});
    for (FileFormat picture : {FileFormat::Png, FileFormat::Gif})
        CHECK(std::get<std::string>(WriteAnimation(picture, tooMany, {})).find("more than a picture holds") !=
              std::string::npos);
    for (const FormatInfo& info : Formats())
        if (!info.Writable)
            CHECK(WriteAnimation(info.Format, frames, {}).index() == 1);

    // Scaled pictures are integer multiples: a PNG of 3 pixels per LED is a
    // 24x72 strip, which reads back fitted frame by frame.
    const Bytes scaled = Written(FileFormat::Png, {{kF, std::nullopt}}, 3);
    CHECK(Read(FileFormat::Png, scaled, {std::nullopt, true}) == std::vector<Frame>{{kF, std::nullopt}});
    const Bytes scaledGif = Written(FileFormat::Gif, frames, 2);
    CHECK(Refusal(FileFormat::Gif, scaledGif).find("16x16 pixels") == 0);
    CHECK(Read(FileFormat::Gif, scaledGif, {std::nullopt, true}) == gifHeld);
}

TEST_CASE("a GIF's transparent pixels are off, through the platform's decoder")
{
    // The codec's own GIF of a lit frame, its graphic control extension
    // made to say that index 1 (white) is transparent.
    Bytes file = Written(FileFormat::Gif, {{kLeftHalf, 50ms}});
    std::size_t control = 13;
    while (control + 2 < file.size() && !(file[control] == 0x21 && file[control + 1] == 0xF9))
        ++control;
    REQUIRE(control + 7 < file.size());
    file[control + 3] |= 1;
    file[control + 6] = 1;
    CHECK(Read(FileFormat::Gif, file) == std::vector<Frame>{{kDark, 50ms}});
}

TEST_CASE("a GIF's images each take their own colours and transparent index, through the platform's decoder")
{
    // Five copies of the codec's frame (black index 0, white index 1): the
    // first with white transparent; the third and fourth with colours of
    // their own, the third as the file's, the fourth white then black.
    Bytes file = GifOfFrames(5);
    std::size_t first = 13;
    while (first + 2 < file.size() && !(file[first] == 0x21 && file[first + 1] == 0xF9 && file[first + 2] == 4))
        ++first;
    const std::size_t each = (file.size() - 1 - first) / 5;
    REQUIRE(file.size() == first + 5 * each + 1);
    // An image's descriptor follows its control extension, and its own
    // colours the descriptor: their first two replaced where it has them
    // (WIC writes them), else a table of two put in; the later image first,
    // as that moves what follows.
    for (const auto& [image, colours] :
         std::vector<std::pair<std::size_t, Bytes>>{{3, {255, 255, 255, 0, 0, 0}}, {2, {0, 0, 0, 255, 255, 255}}}) {
        const std::size_t descriptor = first + image * each + 8;
        REQUIRE(file[descriptor] == 0x2C);
        const auto table = file.begin() + static_cast<std::ptrdiff_t>(descriptor + 10);
        if (file[descriptor + 9] & 0x80) {
            std::copy(colours.begin(), colours.end(), table);
        } else {
            file[descriptor + 9] = static_cast<std::uint8_t>((file[descriptor + 9] & ~7) | 0x80);
            file.insert(table, colours.begin(), colours.end());
        }
    }
    file[first + 3] |= 1;
    file[first + 6] = 1;
    MatrixRows inverse{};
    for (std::size_t r = 0; r < inverse.size(); ++r)
        inverse[r] = static_cast<std::uint8_t>(~kF[r]);
    CHECK(Read(FileFormat::Gif, file) ==
          std::vector<Frame>{{kDark, 50ms}, {kF, 50ms}, {kF, 50ms}, {inverse, 50ms}, {kF, 50ms}});
}

TEST_CASE("a GIF delay of 0 or 1 shows as 100 ms, any other as its hundredths")
{
    for (const auto& [centiseconds, shown] : std::vector<std::pair<unsigned, std::chrono::milliseconds>>{
             {0, 100ms}, {1, 100ms}, {2, 20ms}, {7, 70ms}, {65535, 655350ms}})
        CHECK(GifDelay(centiseconds) == shown);
    // Written holds are rounded to hundredths, and never below 2.
    CHECK(GifCentiseconds(std::nullopt) == 10);
    CHECK(GifCentiseconds(4ms) == 2);
    CHECK(GifCentiseconds(125ms) == 13);
    // Through the platform's encoder and decoder: the delays as written.
    const Bytes file = Written(FileFormat::Gif, {{kF, 4ms}, {kF, 20ms}, {kF, 1234ms}});
    const auto frames = Read(FileFormat::Gif, file);
    REQUIRE(frames.size() == 3);
    CHECK(frames[0].Hold == 20ms);
    CHECK(frames[1].Hold == 20ms);
    CHECK(frames[2].Hold == 1230ms);
}

TEST_CASE("pictures: strips cut, other sizes fitted or refused, grey by threshold or dithering")
{
    ScriptedCodec codec;
    SUBCASE("8 wide and 16 high is two frames top to bottom, 16 wide and 8 high two left to right")
    {
        codec.Width = 8, codec.Height = 16;
        codec.Layers = {Grey(8, 16, [](unsigned x, unsigned y) { return y < 8 && x < 4 ? 255 : 0; })};
        CHECK(Scripted(codec) == std::vector<Frame>{{kLeftHalf, std::nullopt}, {kDark, std::nullopt}});
        codec.Width = 16, codec.Height = 8;
        codec.Layers = {Grey(16, 8, [](unsigned x, unsigned) { return x >= 8 ? 255 : 0; })};
        CHECK(Scripted(codec) ==
              std::vector<Frame>{{kDark, std::nullopt},
                                 {MatrixRows{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, std::nullopt}});
    }
    SUBCASE("another size is refused naming --fit, before any pixel")
    {
        codec.Width = 100, codec.Height = 50;
        auto read = ReadAnimation(FileFormat::Jpeg, Bytes{0xFF}, {}, codec);
        REQUIRE(read.index() == 1);
        CHECK(std::get<std::string>(read) == "100x50 pixels: a picture is 8x8, 8 wide and 8*k high, or 8*k wide and "
                                             "8 high; --fit scales any other size to 8x8");
    }
    SUBCASE("--fit keeps the aspect, averages areas and centres")
    {
        // 100x50, its left 50 columns white: 8x4 in rows 2 to 5, the left
        // half lit; a column of 12.5 pixels straddling the edge averages.
        codec.Width = 100, codec.Height = 50;
        codec.Layers = {Grey(100, 50, [](unsigned x, unsigned) { return x < 50 ? 255 : 0; })};
        CHECK(Scripted(codec, {std::nullopt, true}) ==
              std::vector<Frame>{{{0, 0, 0x0F, 0x0F, 0x0F, 0x0F, 0, 0}, std::nullopt}});
        // 30 white columns of 100: 2.4 of 8, so the third column is 40% white.
        codec.Layers = {Grey(100, 50, [](unsigned x, unsigned) { return x < 30 ? 255 : 0; })};
        CHECK(Scripted(codec, {100u, true})[0].Rows[2] == 0x07);
        CHECK(Scripted(codec, {110u, true})[0].Rows[2] == 0x03);
        // Upright, 50x100 with its top half white: 4x8 in columns 2 to 5.
        codec.Width = 50, codec.Height = 100;
        codec.Layers = {Grey(50, 100, [](unsigned, unsigned y) { return y < 50 ? 255 : 0; })};
        CHECK(Scripted(codec, {std::nullopt, true}) ==
              std::vector<Frame>{{{0x3C, 0x3C, 0x3C, 0x3C, 0, 0, 0, 0}, std::nullopt}});
    }
    SUBCASE("the threshold, ordered dithering and error diffusion of a mid grey")
    {
        codec.Layers = {Grey(8, 8, [](unsigned, unsigned) { return 128; })};
        CHECK(Scripted(codec)[0].Rows == MatrixRows{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        CHECK(Scripted(codec, {128u})[0].Rows == kDark);
        const MatrixRows ordered = Scripted(codec, {std::nullopt, false, Dither::Ordered})[0].Rows;
        CHECK(LitCount(ordered) == 32);
        CHECK(ordered[0] == 0x55); // the Bayer pattern's first row: every other LED
        const MatrixRows diffused = Scripted(codec, {std::nullopt, false, Dither::Diffusion})[0].Rows;
        CHECK(LitCount(diffused) >= 30);
        CHECK(LitCount(diffused) <= 34);
        CHECK(diffused[0] == 0x55); // each error carried right: on, off, on, ...
        codec.Layers = {Grey(8, 8, [](unsigned, unsigned) { return 255; })};
        for (Dither dither : {Dither::Ordered, Dither::Diffusion})
            CHECK(LitCount(Scripted(codec, {std::nullopt, false, dither})[0].Rows) == 64);
    }
    SUBCASE("a layer in part transparent blends with what is under it by its alpha, rounded")
    {
        const MatrixRows lit{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        // Grey 200 at alpha 163 over black: 200 * 163 / 255 is 127.8, so 128.
        codec.Layers = {Grey(
            8, 8, [](unsigned, unsigned) { return 200; }, 163)};
        CHECK(Scripted(codec)[0].Rows == lit);
        CHECK(Scripted(codec, {128u})[0].Rows == kDark);
        // Then black at alpha 163 over white: 255 * 92 / 255, 92.
        codec.Layers = {Grey(8, 8, [](unsigned, unsigned) { return 255; }),
                        Grey(
                            8, 8, [](unsigned, unsigned) { return 0; }, 163)};
        CHECK(Scripted(codec, {91u}) == std::vector<Frame>{{lit, std::nullopt}, {lit, std::nullopt}});
        CHECK(Scripted(codec, {92u})[1].Rows == kDark);
    }
    SUBCASE("a layer is cut at the canvas's edges; one wholly off it draws nothing")
    {
        auto white = [](unsigned width, unsigned height, unsigned left, unsigned top) {
            PictureLayer layer = Grey(width, height, [](unsigned, unsigned) { return 255; });
            layer.Left = left, layer.Top = top;
            return layer;
        };
        codec.Layers = {white(2, 2, 9, 0), white(8, 2, 0, 9), white(4, 4, 6, 6)};
        CHECK(Scripted(codec) == std::vector<Frame>{{kDark, std::nullopt},
                                                    {kDark, std::nullopt},
                                                    {{0, 0, 0, 0, 0, 0, 0xC0, 0xC0}, std::nullopt}});
    }
    SUBCASE("transparent pixels are off; layers draw over, disposal clears or restores")
    {
        codec.Layers = {Grey(
            8, 8, [](unsigned, unsigned) { return 255; }, 0)};
        CHECK(Scripted(codec)[0].Rows == kDark);
        PictureLayer first = Grey(8, 8, [](unsigned x, unsigned) { return x < 4 ? 255 : 0; });
        first.DelayCentiseconds = 5;
        first.After = Disposal::Previous;
        PictureLayer dot = Grey(1, 1, [](unsigned, unsigned) { return 255; });
        dot.Left = 7, dot.Top = 0;
        dot.After = Disposal::Background;
        PictureLayer clear = Grey(
            8, 8, [](unsigned, unsigned) { return 0; }, 0);
        codec.Layers = {first, dot, clear};
        CHECK(Scripted(codec) == std::vector<Frame>{{kLeftHalf, 50ms}, {{0x80}, std::nullopt}, {kDark, std::nullopt}});
    }
}

TEST_CASE("bounds: a huge header, too many frames and every truncated file are refused, never half-read")
{
    const std::string tooLarge = "100000x100000 pixels: larger than 16 megapixels";
    CHECK(Refusal(FileFormat::Png, PngClaiming(100'000, 100'000)) == tooLarge);
    // Refused before the codec is asked.
    ScriptedCodec asked;
    CHECK(ReadAnimation(FileFormat::Png, PngClaiming(100'000, 100'000), {}, asked).index() == 1);
    CHECK_FALSE(asked.Asked);
    // The platform's decoder checks too, when handed the header directly.
    ScriptedCodec unused;
    struct Counting : PictureSink {
        int Layers = 0;
        std::optional<std::string> Canvas(unsigned, unsigned) override { return std::nullopt; }
        std::optional<std::string> Layer(PictureLayer) override { return ++Layers, std::nullopt; }
    };
    Counting sink;
    const auto direct = PlatformPictureCodec().Decode(PictureKind::Png, PngClaiming(100'000, 100'000), sink);
    CHECK(direct.has_value());
    CHECK(sink.Layers == 0);

    Bytes bigGif = Of("GIF89a");
    Put16(bigGif, 50'000);
    Put16(bigGif, 50'000);
    bigGif.insert(bigGif.end(), {0, 0, 0, 0x3B});
    CHECK(Refusal(FileFormat::Gif, bigGif) == "50000x50000 pixels: larger than 16 megapixels");
    CHECK(Refusal(FileFormat::Bmp, Bitmap({kF}, 3'000'000)).find("larger than 16 megapixels") != std::string::npos);
    CHECK(Refusal(FileFormat::Bmp, Bitmap({kF}, -3'000'000)).find("larger than 16 megapixels") != std::string::npos);

    // A picture file larger than the bound, whoever reads it.
    Bytes huge = Written(FileFormat::Png, {{kF, std::nullopt}});
    huge.resize(kMaxImageBytes + 1);
    CHECK(Refusal(FileFormat::Png, huge).find("more than a picture file may have") != std::string::npos);

    const Bytes many = GifOfFrames(20'000);
    // Refused by its frames, or, where the platform's encoder writes large
    // frames (WIC's are about 800 bytes), by its size first: never decoded.
    const std::string manyRefused = Refusal(FileFormat::Gif, many);
    CHECK((manyRefused == "more than 10000 frames" ||
           (many.size() > kMaxImageBytes &&
            manyRefused.find("more than a picture file may have") != std::string::npos)));
    CHECK(ReadAnimation(FileFormat::Gif, many, {}, asked).index() == 1);
    CHECK_FALSE(asked.Asked);
    CHECK(PlatformPictureCodec().Decode(PictureKind::Gif, many, sink) == "more than 10000 frames");
    CHECK(Read(FileFormat::Gif, GifOfFrames(3)).size() == 3);

    // Each file cut short anywhere is refused (or, cut in what follows the
    // image data, read whole).
    const std::vector<std::pair<FileFormat, Bytes>> files = {
        {FileFormat::Png, Written(FileFormat::Png, {{kF, std::nullopt}, {kDiagonal, std::nullopt}})},
        {FileFormat::Gif, kAnimatedGif},
        {FileFormat::Gif, Written(FileFormat::Gif, {{kF, std::nullopt}, {kDiagonal, std::nullopt}})},
        {FileFormat::Jpeg, kJpegStrip},
        {FileFormat::Bmp, Bitmap({kF, kDiagonal})},
        {FileFormat::CWords, Written(FileFormat::CWords, {{kF, std::nullopt}, {kDiagonal, std::nullopt}})},
        {FileFormat::LedsText, Of("{header\n}\n{anim\nw:8\nh:8\nr:FFFFFF000000000000000000000000000000000000000000\n"
                                  "r:0\n}\n")},
    };
    for (const auto& [format, file] : files) {
        CAPTURE(Describe(format).Name);
        const auto whole = ReadAnimation(format, file, {});
        for (std::size_t size = 0; size < file.size(); ++size) {
            CAPTURE(size);
            const auto cut = ReadAnimation(format, Bytes(file.begin(), file.begin() + size), {});
            CHECK((cut.index() == 1 || cut == whole));
        }
    }
}

TEST_CASE("a packed bitmap from the clipboard reads as the bitmap file it is the body of")
{
    // The DIB is the file less its 14-byte header; the pixels' offset is
    // worked out past the bit fields and the colour table.
    const Bytes file = Bitmap({kF, kDiagonal});
    const Bytes dib24(file.begin() + 14, file.end());
    // 32 bits with bit fields after a 40-byte header, top-down, blue in the
    // top byte: three masks, then the pixels.
    Bytes fields;
    Put32(fields, 40);
    Put32(fields, 8);
    Put32(fields, static_cast<std::uint32_t>(-8));
    Put16(fields, 1);
    Put16(fields, 32);
    Put32(fields, 3);
    for (int i = 0; i < 5; ++i)
        Put32(fields, 0);
    for (std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0xFF000000u})
        Put32(fields, mask);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            Put32(fields, Lit(kDiagonal, y, x) ? 0xFF000000u : 0x00FFFF00u); // blue on yellow
    // 1 bit with a table of two colours (black, white), bottom-up.
    Bytes paletted;
    Put32(paletted, 40);
    Put32(paletted, 8);
    Put32(paletted, 8);
    Put16(paletted, 1);
    Put16(paletted, 1);
    Put32(paletted, 0);
    Put32(paletted, 0);
    Put32(paletted, 0);
    Put32(paletted, 0);
    Put32(paletted, 2);
    Put32(paletted, 0);
    Put32(paletted, 0x000000);
    Put32(paletted, 0xFFFFFF);
    for (int y = 7; y >= 0; --y) {
        std::uint8_t row = 0;
        for (int x = 0; x < 8; ++x)
            row = std::uint8_t(row | (Lit(kF, y, x) ? 0x80 >> x : 0));
        paletted.insert(paletted.end(), {row, 0, 0, 0});
    }
    struct Case {
        const char* Name;
        Bytes Dib;
        std::vector<Frame> Expected;
    };
    const std::vector<Case> cases = {
        {"24 bits, a strip of two", dib24, {{kF, std::nullopt}, {kDiagonal, std::nullopt}}},
        {"32 bits in bit fields", fields, {{MatrixRows{0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F}, std::nullopt}}},
        {"1 bit, two colours", paletted, {{kF, std::nullopt}}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.Name);
        const auto bmp = BmpFromDib(c.Dib);
        REQUIRE(bmp.has_value());
        CHECK(Bytes(bmp->begin() + 14, bmp->end()) == c.Dib);
        CHECK(Read(FileFormat::Bmp, *bmp) == c.Expected);
    }
    CHECK(*BmpFromDib(dib24) == file);
    // Too short for a header, or a header of no known size: nothing.
    CHECK_FALSE(BmpFromDib(Bytes(dib24.begin(), dib24.begin() + 11)).has_value());
    CHECK_FALSE(BmpFromDib(Bytes(dib24.begin(), dib24.begin() + 30)).has_value());
    Bytes odd = dib24;
    odd[0] = 20;
    CHECK_FALSE(BmpFromDib(odd).has_value());
}

TEST_CASE("what the other editors' readers refuse, and where")
{
    struct Case {
        FileFormat Format;
        const char* Text;
        const char* Refusal;
    };
    for (const Case& c : std::vector<Case>{
             {FileFormat::HexWords, "8040201008040201|80402010080402",
              "word 2: \"80402010080402\" is not 16 hex digits"},
             {FileFormat::HexWords, "  \n|", "it holds no word"},
             {FileFormat::CWords, "int x = 5;",
              "it holds no array of frames (uint64_t words, or uint8_t rows in braces "
              "of 8)"},
             {FileFormat::CBits, "const uint8_t f[][8] = { { 1, 2, 3 } };", "the array f has a frame of 3 rows, not 8"},
             {FileFormat::CWords, "const uint64_t f[] = { 0x1, zz };", "the array f holds \"zz\", not a number"},
             {FileFormat::CWords, "const uint64_t f[] = { 0x1, ", "the array f does not end"},
             {FileFormat::CWords, "const uint64_t f[] = { 1 };\nconst int ms[] = { 9999999 };",
              "the array ms holds a frame time longer than 3600000 ms"},
             {FileFormat::LedsText, "{anim\n}\n", "line 1: no {header block first"},
             {FileFormat::LedsText, "{header\n}\n{anim\nw:16\n",
              "line 4: a frame width of \"16\"; only 8x8 frames are read"},
             {FileFormat::LedsText, "{header\n}\n{anim\nr:FFFFFF\n",
              "line 4: a row of \"FFFFFF\", not 8 values of 6 hex digits"},
             {FileFormat::LedsText, "{header\n}\n{anim\n}\n", "line 4: a frame of 0 rows, not 8"},
         }) {
        const std::string text = c.Text;
        CAPTURE(text);
        CHECK(Refusal(c.Format, Of(c.Text)) == c.Refusal);
    }
}

TEST_CASE("the content tells the format where it can")
{
    struct Case {
        const char* Name;
        Bytes Beginning;
        std::optional<FileFormat> Detected;
    };
    for (const Case& c : std::vector<Case>{
             {"PNG", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, FileFormat::Png},
             {"GIF87a", Of("GIF87a"), FileFormat::Gif},
             {"JPEG", Bytes{0xFF, 0xD8, 0xFF, 0xE0}, FileFormat::Jpeg},
             {"BMP", Of("BM"), FileFormat::Bmp},
             {"PBM", Of("P4\n8 8\n"), FileFormat::Netpbm},
             {".leds", Of("\n{header\n"), FileFormat::LedsText},
             {"C bits", Of("static const unsigned char x[][8] = {"), FileFormat::CBits},
             {"C words", Of("uint64_t x[] = {"), FileFormat::CWords},
             {"words with '|'", Of("8040201008040201|8040201008040201"), FileFormat::HexWords},
             {"one word alone is the play format's", Of("8040201008040201\n"), std::nullopt},
             {"P6 is none of ours", Of("P6\n"), std::nullopt},
         }) {
        const std::string name = c.Name;
        CAPTURE(name);
        CHECK(DetectFormat(c.Beginning) == c.Detected);
    }
    for (const FormatInfo& info : Formats())
        CHECK(FormatNamed(info.Name) == info.Format);

    // Which format a file is read as: the one named, else what its bytes
    // show, else what its name says, else the caller's default.
    const Bytes pngBytes = Written(FileFormat::Png, {{kF, std::nullopt}});
    const Bytes words = Of("8040201008040201\n");
    CHECK(ChooseFormat(pngBytes, "frames.txt") == FileFormat::Png);
    CHECK(ChooseFormat(pngBytes, "frames.png", FileFormat::Gif) == FileFormat::Gif);
    CHECK(ChooseFormat(words, "a/b.LEDPLAY") == FileFormat::Play);
    CHECK(ChooseFormat(words, "frames.h") == FileFormat::CWords);
    CHECK(ChooseFormat(words, "") == FileFormat::Play);
    CHECK(ChooseFormat(words, "frames", std::nullopt, FileFormat::Netpbm) == FileFormat::Netpbm);
    CHECK(ChooseFormat(words, "a.png/frames") == FileFormat::Play); // a folder's dot is no extension
    CHECK(FormatOfName("walk.JPEG") == FileFormat::Jpeg);
    CHECK(FormatOfName("walk.ledplay") == FileFormat::Play);
    CHECK_FALSE(FormatOfName("walk.xyz"));
}
