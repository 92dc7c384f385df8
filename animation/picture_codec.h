#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace animation {

// The seam to the platform's picture decoders and encoders: libspng, giflib
// and libjpeg-turbo on Linux (animation/linux/), the Windows Imaging
// Component on Windows (animation/windows/). A codec only turns bytes into
// pixels and back; what the pixels become on the matrix (strips, scaling,
// threshold, dithering, frame times) is picture_frames.cpp's, once for both.

enum class PictureKind { Png, Gif, Jpeg };

// What becomes of a GIF frame's area before the next one is drawn.
enum class Disposal { Keep, Background, Previous };

// One image of a picture as decoded: 8-bit RGBA, rows top first, to be
// drawn at Left, Top on the canvas.
struct PictureLayer {
    unsigned Left = 0;
    unsigned Top = 0;
    unsigned Width = 0;
    unsigned Height = 0;
    std::vector<std::uint8_t> Rgba;
    std::optional<unsigned> DelayCentiseconds; // a GIF frame's own delay
    Disposal After = Disposal::Keep;
};

// Where a decoder hands what it finds, in order: the canvas once, then each
// layer. Either may refuse, which ends the decoding with that refusal.
class PictureSink {
public:
    virtual ~PictureSink() = default;
    virtual std::optional<std::string> Canvas(unsigned width, unsigned height) = 0;
    virtual std::optional<std::string> Layer(PictureLayer layer) = 0;
};

// One image to write: 8-bit grey, a byte per pixel, rows top first, and how
// long it stays where the format keeps that (GIF).
struct PictureImage {
    unsigned Width = 0;
    unsigned Height = 0;
    std::vector<std::uint8_t> Grey;
    unsigned DelayCentiseconds = 0;
};

class PictureCodec {
public:
    virtual ~PictureCodec() = default;

    // Decodes `bytes` as `kind` into `sink`. Returns the refusal, or nothing
    // when the whole file was decoded; a header beyond the bounds below is
    // refused before any pixel is decoded, a truncated or corrupt file is
    // refused rather than handed on in part.
    virtual std::optional<std::string> Decode(PictureKind kind, std::span<const std::uint8_t> bytes,
                                              PictureSink& sink) const = 0;

    // The file of `kind` holding `images`: PNG the first alone, GIF every
    // one in turn, looping forever. JPEG is not written.
    virtual std::variant<std::vector<std::uint8_t>, std::string>
    Encode(PictureKind kind, const std::vector<PictureImage>& images) const = 0;
};

// The platform's codec, which lives as long as the program.
const PictureCodec& PlatformPictureCodec();

// The bounds every decoder checks on what a header declares, before it
// allocates: the refusal, or nothing.
std::optional<std::string> OversizedPicture(std::uint64_t width, std::uint64_t height);
std::optional<std::string> TooManyFrames(std::uint64_t frames);

} // namespace animation
