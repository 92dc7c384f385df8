// The pictures on Linux through Debian's maintained decoders and encoders:
// libspng for PNG, giflib for GIF, libjpeg-turbo for JPEG.

#include "animation/picture_codec.h"

#include "animation/limits.h"

#include <gif_lib.h>
#include <spng.h>
#include <turbojpeg.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace animation {

namespace {

using Refusal = std::string;
using Encoded = std::variant<std::vector<std::uint8_t>, std::string>;

// Lets unique_ptr free the context on every early return.
struct SpngFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngFree>;

// TurboJPEG's handle is a plain void pointer, so the deleter has to name the function that
// destroys it.
struct TurboJpegFree {
    void operator()(void* handle) const { tjDestroy(handle); }
};

// Gives the sink the canvas and then one layer that covers it. As in the other decoders, a
// returned text is the refusal and an empty optional means success.
std::optional<std::string> DecodePng(std::span<const std::uint8_t> bytes, PictureSink& sink)
{
    SpngContext context(spng_ctx_new(0));
    if (!context)
        return Refusal("out of memory");
    // Chunks beyond the image data (text, profiles) are bounded as the file.
    spng_set_chunk_limits(context.get(), kMaxImageBytes, kMaxImageBytes);
    // libspng reads from this buffer in place, so the bytes must outlive the context.
    spng_set_png_buffer(context.get(), bytes.data(), bytes.size());
    spng_ihdr header{};
    if (int error = spng_get_ihdr(context.get(), &header))
        return Refusal(std::string("not a PNG that can be read: ") + spng_strerror(error));
    // The declared size is checked before any pixel memory is allocated, since a tiny file can
    // declare a huge picture.
    if (auto refused = OversizedPicture(header.width, header.height))
        return refused;
    // RGBA8 takes four bytes per pixel whatever the file's own colour type: a 10 by 10 picture
    // needs 400.
    std::size_t size = 0;
    if (int error = spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &size))
        return Refusal(spng_strerror(error));
    if (auto refused = sink.Canvas(header.width, header.height))
        return refused;
    PictureLayer layer;
    layer.Width = header.width;
    layer.Height = header.height;
    layer.Rgba.resize(size);
    // SPNG_DECODE_TRNS applies the tRNS chunk, so a colour or palette entry the file marks as
    // transparent gets its alpha from there instead of coming out opaque.
    if (int error = spng_decode_image(context.get(), layer.Rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
        return Refusal(std::string("a broken or truncated PNG: ") + spng_strerror(error));
    return sink.Layer(std::move(layer));
}

// The read position giflib's callback keeps between calls. At never passes the size of Bytes,
// because ReadGif advances it only by what it copied.
struct GifInput {
    std::span<const std::uint8_t> Bytes;
    std::size_t At = 0;
};

// giflib calls this for its input. A count smaller than wanted tells it that the data has ended,
// which it reports as a read error.
int ReadGif(GifFileType* file, GifByteType* into, int wanted)
{
    auto* input = static_cast<GifInput*>(file->UserData);
    // With 10 bytes, At at 8 and 5 wanted, this copies 2; the next call copies 0.
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(wanted), input->Bytes.size() - input->At);
    std::memcpy(into, input->Bytes.data() + input->At, count);
    input->At += count;
    return static_cast<int>(count);
}

// The close function wants somewhere to put its error, but nothing can be done with it in a
// deleter.
struct GifClose {
    void operator()(GifFileType* file) const
    {
        int error = 0;
        DGifCloseFile(file, &error);
    }
};

// GifErrorString returns null for a code it doesn't know, and building a string from null is
// undefined.
std::string GifFault(int error)
{
    const char* text = GifErrorString(error);
    return std::string("a broken or truncated GIF: ") + (text ? text : "unknown error");
}

// Walks the GIF record by record and gives the sink one layer per image, at its own place and
// size. Layers are not composed here: position, delay and disposal go along for the sink to use. A
// refusal can come after some layers were already handed over, so those must not be taken as a
// result on their own.
std::optional<std::string> DecodeGif(std::span<const std::uint8_t> bytes, PictureSink& sink)
{
    GifInput input{bytes};
    int error = 0;
    // giflib keeps the address of input for its later reads, so input is declared first and thus
    // destroyed after the file is closed.
    std::unique_ptr<GifFileType, GifClose> file(DGifOpen(&input, ReadGif, &error));
    if (!file)
        return GifFault(error);
    if (auto refused = OversizedPicture(file->SWidth, file->SHeight))
        return refused;
    if (auto refused = sink.Canvas(static_cast<unsigned>(file->SWidth), static_cast<unsigned>(file->SHeight)))
        return refused;

    // Holds the graphics control block for the next image. The flag beside it tells a block that
    // was read from these defaults.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    bool controlled = false;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    std::uint64_t images = 0;
    std::vector<GifPixelType> indices; // one image's, its buffer kept for the next
    // Each index's RGBA, made again only when the colours or the transparent
    // index change: a transparent index is 0, one beyond the colours opaque
    // black.
    std::array<std::array<std::uint8_t, 4>, 256> palette{};
    const ColorMapObject* paletteColours = nullptr;
    int paletteTransparent = NO_TRANSPARENT_COLOR;
    do {
        if (DGifGetRecordType(file.get(), &record) == GIF_ERROR)
            return GifFault(file->Error);
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(file.get(), &code, &block) == GIF_ERROR)
                return GifFault(file->Error);
            // The first byte of a block is its length and the data follow it. The pointer is null
            // when the extension has no data, hence the test before reading.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                DGifExtensionToGCB(block[0], block + 1, &control);
                controlled = true;
            }
            // The remaining sub-blocks must be read to the end, also for extensions of no interest
            // such as comments, or the next record would be looked for in the middle of this one.
            while (block)
                if (DGifGetExtensionNext(file.get(), &block) == GIF_ERROR)
                    return GifFault(file->Error);
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(file.get()) == GIF_ERROR)
                return GifFault(file->Error);
            // Counted before the pixels are read, so an image over the limit costs no decoding.
            if (auto refused = TooManyFrames(++images))
                return refused;
            const GifImageDesc& desc = file->Image;
            if (desc.Width <= 0 || desc.Height <= 0)
                return Refusal("a GIF image of no pixels");
            // An image has a size of its own, which may differ from the canvas checked above, so
            // it is bounded separately before the buffer grows.
            if (auto refused = OversizedPicture(desc.Width, desc.Height))
                return refused;
            // An image's own colour table takes precedence over the one shared by the file.
            const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : file->SColorMap;
            if (!colours)
                return Refusal("a GIF image without colours");
            const auto width = static_cast<std::size_t>(desc.Width);
            indices.resize(width * static_cast<std::size_t>(desc.Height));
            // Interlaced rows come in four passes: every 8th from 0, every
            // 8th from 4, every 4th from 2, every 2nd from 1.
            constexpr int kStart[] = {0, 4, 2, 1};
            constexpr int kStep[] = {8, 8, 4, 2};
            if (!desc.Interlace) {
                // giflib treats the pixels as one continuous run, so a single call may fetch all
                // rows at once.
                if (DGifGetLine(file.get(), indices.data(), static_cast<int>(indices.size())) == GIF_ERROR)
                    return GifFault(file->Error);
            } else {
                // Each line goes straight to its final row. With a height of 10, the passes fill
                // rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
                for (int pass = 0; pass < 4; ++pass)
                    for (int y = kStart[pass]; y < desc.Height; y += kStep[pass])
                        if (DGifGetLine(file.get(), &indices[static_cast<std::size_t>(y) * width], desc.Width) ==
                            GIF_ERROR)
                            return GifFault(file->Error);
            }

            PictureLayer layer;
            layer.Left = static_cast<unsigned>(desc.Left);
            layer.Top = static_cast<unsigned>(desc.Top);
            layer.Width = static_cast<unsigned>(desc.Width);
            layer.Height = static_cast<unsigned>(desc.Height);
            // An image's own colours are read anew each time: giflib may put
            // the next image's at the same address.
            if (colours != paletteColours || desc.ColorMap || control.TransparentColor != paletteTransparent) {
                for (int index = 0; index < 256; ++index) {
                    // Tested first, so the transparent index wins even where the table has a
                    // colour for it. NO_TRANSPARENT_COLOR is -1 and matches no index.
                    if (index == control.TransparentColor)
                        palette[index] = {0, 0, 0, 0};
                    else if (index < colours->ColorCount)
                        palette[index] = {colours->Colors[index].Red, colours->Colors[index].Green,
                                          colours->Colors[index].Blue, 255};
                    else
                        palette[index] = {0, 0, 0, 255};
                }
                // Null after an image with its own colours, so that the next image using the
                // shared table finds a difference and rebuilds the palette.
                paletteColours = desc.ColorMap ? nullptr : colours;
                paletteTransparent = control.TransparentColor;
            }
            layer.Rgba.resize(indices.size() * 4);
            // An index is one byte and the palette has 256 entries, so the lookup stays in range
            // whatever the file holds. Pixel i fills bytes 4i to 4i + 3.
            for (std::size_t i = 0; i < indices.size(); ++i)
                std::memcpy(&layer.Rgba[i * 4], palette[indices[i]].data(), 4);
            // Without a control block the layer keeps its default delay and disposal. Disposal
            // values other than background and previous count as keep.
            if (controlled) {
                layer.DelayCentiseconds = static_cast<unsigned>(control.DelayTime);
                layer.After = control.DisposalMode == DISPOSE_BACKGROUND ? Disposal::Background
                              : control.DisposalMode == DISPOSE_PREVIOUS ? Disposal::Previous
                                                                         : Disposal::Keep;
            }
            // A control block applies only to the image right after it; without the reset, its
            // delay and transparency would carry over to later images.
            control = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
            controlled = false;
            if (auto refused = sink.Layer(std::move(layer)))
                return refused;
        }
    } while (record != TERMINATE_RECORD_TYPE);
    // Reached only through the file's terminator; data that end earlier fail in the record read
    // above. A GIF without images also ends here, having given the sink a canvas but no layer.
    return std::nullopt;
}

// Follows the same order as for PNG: header, size check, canvas, then the pixels as a single
// layer.
std::optional<std::string> DecodeJpeg(std::span<const std::uint8_t> bytes, PictureSink& sink)
{
    std::unique_ptr<void, TurboJpegFree> handle(tjInitDecompress());
    if (!handle)
        return Refusal("out of memory");
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    // TurboJPEG's API is not const-correct; it only reads the buffer.
    auto* data = const_cast<unsigned char*>(bytes.data());
    if (tjDecompressHeader3(handle.get(), data, bytes.size(), &width, &height, &subsampling, &colourSpace) != 0)
        return Refusal(std::string("not a JPEG that can be read: ") + tjGetErrorStr2(handle.get()));
    if (auto refused = OversizedPicture(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)))
        return refused;
    if (auto refused = sink.Canvas(static_cast<unsigned>(width), static_cast<unsigned>(height)))
        return refused;
    PictureLayer layer;
    layer.Width = static_cast<unsigned>(width);
    layer.Height = static_cast<unsigned>(height);
    // The pitch of 0 passed below means rows without padding, so the buffer is exactly width times
    // height times 4: 20000 bytes for 100 by 50. JPEG has no transparency, and TJPF_RGBA makes
    // every pixel opaque.
    layer.Rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // A warning (a truncated file) stops it too: never half a picture.
    if (tjDecompress2(handle.get(), data, bytes.size(), layer.Rgba.data(), width, 0, height, TJPF_RGBA,
                      TJFLAG_STOPONWARNING) != 0)
        return Refusal(std::string("a broken or truncated JPEG: ") + tjGetErrorStr2(handle.get()));
    return sink.Layer(std::move(layer));
}

// Writes one image as 8-bit grey. Grey must hold exactly one byte per pixel, Width times Height in
// all, since the encoder checks the length against the header.
Encoded EncodePng(const PictureImage& image)
{
    SpngContext context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context)
        return Refusal("out of memory");
    // Has to be set before encoding, or there would be no buffer to fetch afterwards.
    spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);
    // Fields not set below stay zero, which for the interlace method means none.
    spng_ihdr header{};
    header.width = image.Width;
    header.height = image.Height;
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
    spng_set_ihdr(context.get(), &header);
    // libspng's encoder takes a non-const buffer, which it only reads.
    auto* pixels = const_cast<std::uint8_t*>(image.Grey.data());
    // SPNG_FMT_PNG says the pixels are already laid out as the header describes, so nothing is
    // converted. The finalize flag writes the closing chunk.
    if (int error = spng_encode_image(context.get(), pixels, image.Grey.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE))
        return Refusal(std::string("the PNG could not be made: ") + spng_strerror(error));
    std::size_t size = 0;
    int error = 0;
    // The fetched buffer belongs to the caller and comes from malloc, so it is released with free,
    // apart from the context. It is copied into the vector before that happens.
    std::unique_ptr<void, decltype(&std::free)> png(spng_get_png_buffer(context.get(), &size, &error), &std::free);
    if (!png)
        return Refusal(std::string("the PNG could not be made: ") + spng_strerror(error));
    const auto* begin = static_cast<const std::uint8_t*>(png.get());
    return std::vector<std::uint8_t>(begin, begin + size);
}

// giflib calls this for its output and takes any count other than the one it asked for as a
// failure.
int WriteGif(GifFileType* file, const GifByteType* bytes, int count)
{
    auto* output = static_cast<std::vector<std::uint8_t>*>(file->UserData);
    output->insert(output->end(), bytes, bytes + count);
    return count;
}

// Writes a looping GIF in black and white, one full image per frame. The list must not be empty,
// which Encode checks before calling.
Encoded EncodeGif(const std::vector<PictureImage>& images)
{
    std::vector<std::uint8_t> output;
    int error = 0;
    // A plain pointer, because the result of closing matters here: each path below must close the
    // file exactly once, through fail or at the end.
    GifFileType* file = EGifOpen(&output, WriteGif, &error);
    if (!file)
        return GifFault(error);
    // EGifCloseFile frees the file whatever happened before.
    auto fail = [&]() -> Encoded {
        // Read before closing, which frees the structure that holds it.
        const int fault = file->Error;
        EGifCloseFile(file, &error);
        return Refusal("the GIF could not be made: ") + (GifErrorString(fault) ? GifErrorString(fault) : "");
    };
    // Index 0 is black and index 1 white; the pixel loop below relies on this order.
    GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
    std::unique_ptr<ColorMapObject, decltype(&GifFreeMapObject)> map(GifMakeMapObject(2, colours), &GifFreeMapObject);
    // Extensions need GIF89a, and the version goes out with the screen description, so it is
    // chosen before that is written.
    EGifSetGifVersion(file, true);
    // The first image sets the size of the canvas for the whole file.
    const PictureImage& first = images.front();
    if (!map || EGifPutScreenDesc(file, static_cast<int>(first.Width), static_cast<int>(first.Height), 1, 0,
                                  map.get()) == GIF_ERROR)
        return fail();
    // The application extension that makes browsers loop it forever.
    const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // The 1 marks the loop sub-block; the count follows in two bytes, low byte first, and 0 means
    // without end.
    const GifByteType forever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(file, sizeof netscape, netscape) == GIF_ERROR ||
        EGifPutExtensionBlock(file, sizeof forever, forever) == GIF_ERROR || EGifPutExtensionTrailer(file) == GIF_ERROR)
        return fail();
    std::vector<GifPixelType> row;
    for (const PictureImage& image : images) {
        // The delay is already in hundredths of a second, the unit GIF stores. The block is
        // written right before its image because it applies only to the next one.
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, static_cast<int>(image.DelayCentiseconds),
                                     NO_TRANSPARENT_COLOR};
        GifByteType extension[4];
        const std::size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR ||
            EGifPutImageDesc(file, 0, 0, static_cast<int>(image.Width), static_cast<int>(image.Height), false,
                             nullptr) == GIF_ERROR)
            return fail();
        row.resize(image.Width);
        // Grey becomes one of the two indices at the middle of the range: 127 gives 0 and 128
        // gives 1.
        for (unsigned y = 0; y < image.Height; ++y) {
            for (unsigned x = 0; x < image.Width; ++x)
                row[x] = image.Grey[y * std::size_t{image.Width} + x] > 127 ? 1 : 0;
            if (EGifPutLine(file, row.data(), static_cast<int>(image.Width)) == GIF_ERROR)
                return fail();
        }
    }
    // Closing writes the terminator, so the output is complete only after it. The file is freed
    // even on failure, which is why fail must not be called here.
    if (EGifCloseFile(file, &error) == GIF_ERROR)
        return GifFault(error);
    return output;
}

// Holds no data; every call works on its own libspng, giflib or TurboJPEG objects.
class LinuxPictureCodec : public PictureCodec {
public:
    std::optional<std::string> Decode(PictureKind kind, std::span<const std::uint8_t> bytes,
                                      PictureSink& sink) const override
    {
        switch (kind) {
        case PictureKind::Png:
            return DecodePng(bytes, sink);
        case PictureKind::Gif:
            return DecodeGif(bytes, sink);
        case PictureKind::Jpeg:
            return DecodeJpeg(bytes, sink);
        }
        return Refusal("an unknown kind of picture");
    }

    Encoded Encode(PictureKind kind, const std::vector<PictureImage>& images) const override
    {
        // Both encoders use the first image without a test of their own.
        if (images.empty())
            return Refusal("no image to write");
        switch (kind) {
        case PictureKind::Png:
            // PNG holds a single picture, so further images in the list are ignored;
            // WriteAnimation passes its frames as one strip.
            return EncodePng(images.front());
        case PictureKind::Gif:
            return EncodeGif(images);
        case PictureKind::Jpeg:
            break;
        }
        return Refusal("JPEG is not written");
    }
};

} // namespace

const PictureCodec& PlatformPictureCodec()
{
    // Made at the first call, once even with several threads, and kept until the program ends, so
    // the reference can serve as a default argument.
    static const LinuxPictureCodec codec;
    return codec;
}

} // namespace animation
