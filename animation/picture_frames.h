#pragma once

#include "animation/frame.h"
#include "animation/picture_codec.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace animation {

// How grey and colour become on and off: by a threshold on luminance, or by
// dithering over the 8x8 frame, ordered (an 8x8 Bayer matrix) or by error
// diffusion (Floyd-Steinberg).
enum class Dither { None, Ordered, Diffusion };

struct PictureOptions {
    std::optional<unsigned> Threshold; // the level from 0 to 255 above which a pixel lights; 127 without
    bool Fit = false;                  // scale a picture of any other size to fit 8x8
    Dither Dithering = Dither::None;
};

// A decoder of one kind of picture, feeding a sink (PictureCodec::Decode or
// a reader of the core's own, such as DecodeBmp).
using PictureDecoder = std::function<std::optional<std::string>(PictureSink&)>;

// The frames of a decoded picture, or why it is refused. Each decoded image
// is drawn over the last as its layer says (transparent pixels leave what is
// under them, and are off on an empty canvas); then 8x8 is one frame, 8 wide
// and 8*k high or 8*k wide and 8 high is k frames, and any other size is
// scaled to fit 8x8 with options.Fit (aspect kept, area averaging, centred)
// or refused. A frame gets a hold where its image has a delay.
// A GIF image's timing as its graphic control extension gives it.
struct GifTiming {
    std::optional<unsigned> DelayCentiseconds;
    Disposal After = Disposal::Keep;
};

// Where `timings` is given (a GIF's, from GifTimings), layer i takes its
// delay and disposal from timings[i], whatever the decoder said: the
// platforms' decoders differ there, the file does not.
std::variant<std::vector<Frame>, std::string> PictureFrames(const PictureDecoder& decode, const PictureOptions& options,
                                                            const std::vector<GifTiming>* timings = nullptr);

// A GIF delay as it is shown: hundredths of a second, where 0 and 1 show as
// 100 ms, as browsers show them.
std::chrono::milliseconds GifDelay(unsigned centiseconds);

// The delay written for a frame's hold (the default hold without one): the
// nearest hundredth of a second, at least 2 so that it reads back as itself.
unsigned GifCentiseconds(std::optional<std::chrono::milliseconds> hold);

// What the header of a PNG declares, checked before the platform's decoder
// sees it: the refusal (too large, truncated), or nothing.
std::optional<std::string> CheckPngHeader(std::span<const std::uint8_t> bytes);

// A GIF's blocks walked without decoding, before the platform's decoder
// sees them: each image's timing, or the refusal (too large a screen or
// image, too many frames, truncated or broken blocks).
std::variant<std::vector<GifTiming>, std::string> GifTimings(std::span<const std::uint8_t> bytes);

// A GIF written by an encoder that keeps no frame times (Wine's WIC) with
// them put in: each image's graphic control extension gets its delay, one
// is added where an image has none, and the loop extension is added where
// missing. Nothing when the GIF's blocks are broken.
std::optional<std::vector<std::uint8_t>> GifWithDelays(std::span<const std::uint8_t> gif,
                                                       const std::vector<unsigned>& centiseconds);

// The frames as pictures to write: one strip 8*scale wide and 8*k*scale
// high, or one image 8*scale square per frame; lit LEDs white on black.
std::variant<std::vector<PictureImage>, std::string> StripImage(const std::vector<Frame>& frames, unsigned scale);
std::variant<std::vector<PictureImage>, std::string> FrameImages(const std::vector<Frame>& frames, unsigned scale);

} // namespace animation
