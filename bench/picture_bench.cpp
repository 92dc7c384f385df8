// The pictures' figures, side by side in one run with the same library's
// own decode of the same file as the floor:
//   1. a 100-frame 8x8 GIF read to frames, against giflib's DGifSlurp;
//   2. a 1000x1000 PNG read with --fit, against libspng decoding it to RGBA.
// Goal: within 1.2x of the floor.
//   picture-bench

#include "bench/bench_table.h"

#include "animation/file_format.h"

#include <gif_lib.h>
#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Written(animation::FileFormat format, const std::vector<animation::Frame>& frames)
{
    auto written = animation::WriteAnimation(format, frames, {});
    if (written.index() != 0) {
        std::fprintf(stderr, "picture-bench: %s\n", std::get<std::string>(written).c_str());
        std::exit(1);
    }
    return std::get<Bytes>(written);
}

// A photograph-like 1000x1000 grey picture: a gradient with some texture.
Bytes LargePng()
{
    animation::PictureImage image{1000, 1000, {}, 0};
    image.Grey.resize(1000 * 1000);
    for (unsigned y = 0; y < 1000; ++y)
        for (unsigned x = 0; x < 1000; ++x)
            image.Grey[y * 1000 + x] = static_cast<std::uint8_t>((x + y) / 8 + ((x * 7 + y * 13) % 23));
    auto encoded = animation::PlatformPictureCodec().Encode(animation::PictureKind::Png, {image});
    return std::get<Bytes>(encoded);
}

struct Input {
    const Bytes* Data;
    std::size_t At = 0;
};

int ReadGif(GifFileType* file, GifByteType* into, int wanted)
{
    auto* input = static_cast<Input*>(file->UserData);
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(wanted), input->Data->size() - input->At);
    std::memcpy(into, input->Data->data() + input->At, count);
    input->At += count;
    return static_cast<int>(count);
}

// The floor: giflib's whole decode of every frame, nothing done with it.
std::size_t FloorGif(const Bytes& bytes)
{
    Input input{&bytes};
    int error = 0;
    GifFileType* file = DGifOpen(&input, ReadGif, &error);
    std::size_t frames = 0;
    if (file && DGifSlurp(file) == GIF_OK)
        frames = static_cast<std::size_t>(file->ImageCount);
    DGifCloseFile(file, &error);
    return frames;
}

// The floor: libspng's decode to RGBA, as ours asks it.
std::size_t FloorPng(const Bytes& bytes)
{
    spng_ctx* context = spng_ctx_new(0);
    spng_set_png_buffer(context, bytes.data(), bytes.size());
    std::size_t size = 0;
    spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size);
    std::vector<std::uint8_t> pixels(size);
    const int error = spng_decode_image(context, pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    spng_ctx_free(context);
    return error ? 0 : pixels[size / 2];
}

volatile std::size_t sink;

} // namespace

int main()
{
    std::vector<animation::Frame> frames;
    for (int i = 0; i < 100; ++i) {
        animation::MatrixRows rows{};
        for (std::size_t r = 0; r < rows.size(); ++r)
            rows[r] = static_cast<std::uint8_t>(i * 7 + static_cast<int>(r) * 31);
        frames.push_back({rows, std::chrono::milliseconds(20 + i)});
    }
    const Bytes gif = Written(animation::FileFormat::Gif, frames);
    const Bytes png = LargePng();
    animation::PictureOptions fit;
    fit.Fit = true;

    PrintHeader();
    const auto none = [] {};
    const SideBySide gifTimes =
        Compare([&] { sink = std::get<0>(animation::ReadAnimation(animation::FileFormat::Gif, gif, {})).size(); },
                [&] { sink = FloorGif(gif); }, none, 21, 20);
    PrintRow("100-frame 8x8 GIF read to frames vs giflib DGifSlurp", Micros(gifTimes.Ours), Micros(gifTimes.Reference),
             gifTimes.Ratio(), 1.2);
    const SideBySide pngTimes =
        Compare([&] { sink = std::get<0>(animation::ReadAnimation(animation::FileFormat::Png, png, fit)).size(); },
                [&] { sink = FloorPng(png); }, none, 11, 3);
    PrintRow("1000x1000 PNG read with --fit vs libspng decode to RGBA", Micros(pngTimes.Ours),
             Micros(pngTimes.Reference), pngTimes.Ratio(), 1.2);
    return 0;
}
