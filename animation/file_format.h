#pragma once

#include "animation/frame.h"
#include "animation/picture_codec.h"
#include "animation/picture_frames.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace animation {

// Every file format the program reads or writes, for ledsctl and the
// windows' Open, Import and Export alike.
enum class FileFormat { Play, Netpbm, Png, Gif, Jpeg, Bmp, HexWords, CWords, CBits, LedsText };

struct FormatInfo {
    FileFormat Format;
    std::string_view Name;       // as --format and --to take it: "play", "png", "hex", ...
    std::string_view Extensions; // the usual ones, space-separated, the first written: ".png"
    std::string_view Title;      // for a file dialog: "PNG picture"
    bool Readable = false;
    bool Writable = false;
    std::string_view Kept; // what a file of the format keeps and loses
};

// Every format, in the order a dialog lists them.
std::span<const FormatInfo> Formats();
const FormatInfo& Describe(FileFormat format);
std::optional<FileFormat> FormatNamed(std::string_view name);

// The format the bytes show by their beginning, where they tell: the
// pictures by their signatures, a .leds file by "{header", C by an array of
// frames. Text of row values or 16-digit words is the play format, whose
// words are the web editor's backwards: those files need --format hex.
std::optional<FileFormat> DetectFormat(std::span<const std::uint8_t> bytes);

// How writing turns frames into pictures.
struct WriteOptions {
    unsigned Scale = 1; // pixels per LED in PNG and GIF, each way
};

// The frames of a file of `format`, or why it is refused (never some of
// them). Netpbm keeps its own rule: strips only, --threshold on its grey
// scale. The pictures use the codec, the platform's by default.
std::variant<std::vector<Frame>, std::string> ReadAnimation(FileFormat format, std::span<const std::uint8_t> bytes,
                                                            const PictureOptions& options,
                                                            const PictureCodec& codec = PlatformPictureCodec());

// The file of `format` holding the frames, or why it cannot be written
// (a format that is read only, too large a picture).
std::variant<std::vector<std::uint8_t>, std::string> WriteAnimation(FileFormat format, const std::vector<Frame>& frames,
                                                                    const WriteOptions& options,
                                                                    const PictureCodec& codec = PlatformPictureCodec());

} // namespace animation
