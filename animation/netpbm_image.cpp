/*
 * Turns the bytes of a PBM or PGM picture into matrix frames, or into a sentence saying why it is
 * refused. ImageFrames checks the signature, reads the header through Reader, whose position all
 * later reads share, and fills one vector of lit flags from whichever of the four sample encodings
 * the signature names. The header has to be consumed in order: width, height, for a PGM the
 * maximum level, and for a raw file EndOfHeader before the first Byte. Cut runs last, on a
 * completely read picture, and deals the flags out to 8x8 frames.
 */
#include "animation/netpbm_image.h"

namespace animation {

namespace {

using Refusal = std::string;

// Reads the header and plain samples, never past the end of the bytes.
class Reader {
public:
    // Keeps a view and not a copy, so the bytes must outlive the reader.
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool AtEnd() const { return at_ >= bytes_.size(); }
    std::size_t Left() const { return bytes_.size() - at_; }
    // Byte and Peek do not test for the end: the caller must have asked AtEnd or Left first.
    std::uint8_t Byte() { return bytes_[at_++]; }
    std::uint8_t Peek() const { return bytes_[at_]; }

    static bool Space(std::uint8_t c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    // Skips white space and '#' comments, which run to the end of their line.
    void SkipSpace()
    {
        while (!AtEnd()) {
            if (bytes_[at_] == '#') {
                while (!AtEnd() && bytes_[at_] != '\n' && bytes_[at_] != '\r')
                    ++at_;
            } else if (Space(bytes_[at_])) {
                ++at_;
            } else {
                return;
            }
        }
    }

    // A decimal number of at most `limit`, after white space.
    std::optional<unsigned> Number(unsigned limit)
    {
        SkipSpace();
        unsigned value = 0;
        std::size_t digits = 0;
        while (!AtEnd() && bytes_[at_] >= '0' && bytes_[at_] <= '9') {
            value = value * 10 + (bytes_[at_++] - '0');
            // Tested after every digit, so value is within the limit before the next
            // multiplication and cannot overflow: with a limit of 65535 it reaches 655359 at most.
            if (value > limit)
                return std::nullopt;
            ++digits;
        }
        // Tells a missing number, at the end or before another character, from a real 0.
        if (digits == 0)
            return std::nullopt;
        return value;
    }

    // The one white-space character that ends a raw header. A comment may
    // stand before it: the comment's line break is that character then.
    bool EndOfHeader()
    {
        if (!AtEnd() && bytes_[at_] == '#')
            while (!AtEnd() && bytes_[at_] != '\n' && bytes_[at_] != '\r')
                ++at_;
        if (AtEnd() || !Space(bytes_[at_]))
            return false;
        // Exactly one character goes: a raw sample may have the value of a space or line break, so
        // skipping more would eat pixels.
        ++at_;
        return true;
    }

    // P1 packs its digits with or without white space between them.
    std::optional<unsigned> BitDigit()
    {
        // One digit a call, unlike Number: "0110" is four pixels here.
        SkipSpace();
        if (AtEnd() || (bytes_[at_] != '0' && bytes_[at_] != '1'))
            return std::nullopt;
        return static_cast<unsigned>(bytes_[at_++] - '0');
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// The frames of a picture of `width` x `height` pixels, lit where `lit` says.
std::vector<MatrixRows> Cut(unsigned width, unsigned height, const std::vector<bool>& lit)
{
    // One factor is 1 and the other the frame count. An 8x24 picture gives 3 frames, and its pixel
    // at x 2, y 17 lights column 2 of row 1 in frame 2.
    std::vector<MatrixRows> frames((width / 8) * (height / 8));
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            if (lit[y * width + x])
                // A strip is one of the two: 8 wide or 8 high.
                Light(frames[width == 8 ? y / 8 : x / 8], static_cast<int>(y % 8), static_cast<int>(x % 8));
    return frames;
}

std::string Pixels(std::size_t got, std::size_t wanted)
{
    return "truncated: " + std::to_string(got) + " of " + std::to_string(wanted) + " pixels";
}

// How a refused file begins: its first bytes where they are printable.
std::string Beginning(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return "it is empty";
    std::string shown;
    for (std::size_t i = 0; i < bytes.size() && i < 4; ++i) {
        // Stops at a space as well, so a GIF shows as "GIF8" and no control character gets into
        // the message.
        if (bytes[i] < 0x21 || bytes[i] > 0x7E)
            break;
        shown += static_cast<char>(bytes[i]);
    }
    return shown.empty() ? "it begins with an unprintable byte" : "it begins \"" + shown + "\"";
}

} // namespace

std::variant<std::vector<MatrixRows>, std::string> ImageFrames(std::span<const std::uint8_t> bytes,
                                                               std::optional<unsigned> threshold)
{
    // P1, P2, P4 and P5 pass. P3, the plain colour format, lies inside the range and needs its own
    // test.
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '5' || bytes[1] == '3')
        return Refusal("not a PBM or PGM file (" + Beginning(bytes) + ")");
    const char kind = static_cast<char>(bytes[1]);
    const bool grey = kind == '2' || kind == '5';
    const bool raw = kind == '4' || kind == '5';
    Reader reader(bytes.subspan(2));
    // The width may not touch the signature: "P18 8" would otherwise read as P1 with a width of 8.
    // A file of two bytes passes here and is refused for its missing width.
    if (!reader.AtEnd() && !Reader::Space(reader.Peek()) && reader.Peek() != '#')
        return Refusal("not a PBM or PGM file (" + Beginning(bytes) + ")");

    constexpr unsigned kMaxSide = 8 * kMaxImageFrames; // and so never more frames than that
    const auto width = reader.Number(kMaxSide);
    const auto height = width ? reader.Number(kMaxSide) : std::nullopt;
    if (!width || !height)
        return Refusal("its width and height are missing or larger than " + std::to_string(kMaxSide));
    const std::string size = std::to_string(*width) + "x" + std::to_string(*height) + " pixels";
    // 0 % 8 is 0, so a zero side can pass as a strip and is tested separately below.
    const bool strip = (*width == 8 && *height % 8 == 0) || (*height == 8 && *width % 8 == 0);
    if (!strip || *width == 0 || *height == 0)
        return Refusal(size + "; a picture is 8x8, 8 wide and 8*k high, or 8*k wide and 8 high");

    if (!grey && threshold)
        return Refusal("a PBM has no grey levels for a threshold");
    unsigned maxval = 1;
    if (grey) {
        const auto declared = reader.Number(65535);
        if (!declared || *declared == 0)
            return Refusal("its maximum grey level is missing or not from 1 to 65535");
        maxval = *declared;
    }
    // On the file's own scale, not 0 to 255: a maximum of 255 gives 127, so 128 lights; a maximum
    // of 1 gives 0, so 1 lights.
    const unsigned level = threshold.value_or(maxval / 2);
    if (raw && !reader.EndOfHeader())
        return Refusal("truncated: no pixels after the header");

    const std::size_t count = std::size_t{*width} * *height;
    std::vector<bool> lit(count);
    if (kind == '1') {
        for (std::size_t i = 0; i < count; ++i) {
            const auto bit = reader.BitDigit();
            // BitDigit takes nothing when it fails, so AtEnd still tells a short file from a wrong
            // character.
            if (!bit)
                return reader.AtEnd() ? Refusal(Pixels(i, count))
                                      : Refusal("pixel " + std::to_string(i + 1) + " is not 0 or 1");
            lit[i] = *bit == 1;
        }
    } else if (kind == '2') {
        for (std::size_t i = 0; i < count; ++i) {
            // Number skips white space too, but doing it first lets a file that ends here count as
            // truncated and not as a bad level.
            reader.SkipSpace();
            if (reader.AtEnd())
                return Refusal(Pixels(i, count));
            const auto value = reader.Number(maxval);
            if (!value)
                return Refusal("pixel " + std::to_string(i + 1) + " is not a grey level from 0 to " +
                               std::to_string(maxval));
            lit[i] = *value > level;
        }
    } else if (kind == '4') {
        const std::size_t rowBytes = (*width + 7) / 8;
        // Tested once for all rows, since Byte does not check. Only whole rows are counted as
        // found: a 16x8 picture with 5 bytes left has 2 rows, 32 of 128 pixels.
        if (reader.Left() < rowBytes * *height)
            return Refusal(Pixels(reader.Left() / rowBytes * *width, count));
        for (unsigned y = 0; y < *height; ++y) {
            std::uint8_t packed = 0;
            for (unsigned x = 0; x < rowBytes * 8; ++x) {
                if (x % 8 == 0)
                    packed = reader.Byte();
                if (x < *width)
                    lit[y * *width + x] = (packed >> (7 - x % 8)) & 1; // the first pixel is the high bit
            }
        }
    } else {
        const std::size_t sampleBytes = maxval > 255 ? 2 : 1;
        // Half a two-byte sample is not counted: 5 bytes are 2 pixels.
        if (reader.Left() < count * sampleBytes)
            return Refusal(Pixels(reader.Left() / sampleBytes, count));
        for (std::size_t i = 0; i < count; ++i) {
            unsigned value = reader.Byte();
            if (sampleBytes == 2)
                value = value << 8 | reader.Byte(); // most significant byte first
            // A byte can hold more than the declared maximum, such as 200 where it is 100.
            if (value > maxval)
                return Refusal("pixel " + std::to_string(i + 1) + " is not a grey level from 0 to " +
                               std::to_string(maxval));
            lit[i] = value > level;
        }
    }
    // Bytes left after the last pixel are not looked at.
    return Cut(*width, *height, lit);
}

} // namespace animation
