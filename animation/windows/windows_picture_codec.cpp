// The pictures on Windows through the Windows Imaging Component, which COM
// loads from the system folder (windowscodecs.dll); Wine implements it too.

#include "animation/picture_codec.h"

#include "animation/picture_frames.h"
#include "windows_common/lean_windows.h"

#include <objbase.h>
#include <propidl.h>
#include <wincodec.h>

#include <utility>

namespace animation {

namespace {

using Refusal = std::string;
using Encoded = std::variant<std::vector<std::uint8_t>, std::string>;

// An owned COM interface.
template <typename Interface> class ComRef {
public:
    ComRef() = default;
    // A copy would release the same reference a second time, so the interface has one owner.
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef()
    {
        if (pointer_)
            pointer_->Release();
    }
    // For the out parameters of COM calls, which store a reference that this object then owns. The
    // old pointer is not released first, so it is meant for a ComRef that is still empty; the
    // loops below declare theirs inside the body for that reason.
    Interface** operator&() { return &pointer_; }
    Interface* operator->() const { return pointer_; }
    Interface* get() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

private:
    Interface* pointer_ = nullptr;
};

// COM for this thread while a picture is read or written; a thread that
// has it already (the window's) keeps its own.
class ComScope {
public:
    // On a thread that already has COM in the same mode this succeeds with S_FALSE and still has
    // to be balanced. On one set up in the other mode it fails, and COM stays usable as it is.
    ComScope() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope()
    {
        // Only a successful call is undone; otherwise the count held by the thread's own user of
        // COM would drop.
        if (SUCCEEDED(result_))
            ::CoUninitialize();
    }

private:
    HRESULT result_;
};

// Owns a PROPVARIANT that a COM call fills, and frees whatever the call put there.
class Variant {
public:
    // Clearing looks at the type tag, so the value has to be valid even if no call ever fills it.
    Variant() { ::PropVariantInit(&value_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    ~Variant() { ::PropVariantClear(&value_); }
    PROPVARIANT* get() { return &value_; }
    // Metadata fields come in different widths, so the three unsigned types are widened to one.
    // Any other type, an empty value included, gives nullopt.
    std::optional<unsigned> Number() const
    {
        switch (value_.vt) {
        case VT_UI1:
            return value_.bVal;
        case VT_UI2:
            return value_.uiVal;
        case VT_UI4:
            return value_.ulVal;
        default:
            return std::nullopt;
        }
    }

private:
    PROPVARIANT value_;
};

// Puts the result code behind the text, as in "no encoder for the picture (0x80004005)". The code
// takes ten characters and a terminator, which fits the buffer.
std::string Failure(const char* what, HRESULT result)
{
    char code[16];
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(result));
    return std::string(what) + " (" + code + ")";
}

// A null reader is accepted and gives nullopt like a missing entry, so callers need not check
// whether they got a reader.
std::optional<unsigned> MetadataNumber(IWICMetadataQueryReader* reader, const wchar_t* name)
{
    Variant value;
    if (!reader || FAILED(reader->GetMetadataByName(name, value.get())))
        return std::nullopt;
    return value.Number();
}

// The pointer returned is borrowed: `factory` keeps the reference and must outlive its use. On
// failure `why` holds the message.
std::optional<IWICImagingFactory*> Factory(ComRef<IWICImagingFactory>& factory, std::string& why)
{
    const HRESULT made = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(made)) {
        why = Failure("the Windows Imaging Component is not there", made);
        return std::nullopt;
    }
    return factory.get();
}

// Returns nullopt on success, otherwise the reason. The sink gets the canvas once, before the
// first layer, then the layers in file order. A later frame may still fail, so layers already
// handed over do not mean that the whole picture was good.
std::optional<std::string> Decode(std::span<const std::uint8_t> bytes, bool gif, PictureSink& sink)
{
    // Declared before every ComRef, so it is destroyed last and the interfaces are released while
    // COM is still up.
    ComScope com;
    ComRef<IWICImagingFactory> factory;
    std::string why;
    if (!Factory(factory, why))
        return why;
    // The stream reads straight from `bytes` without a copy, so that memory has to stay valid
    // until decoding ends. The const_cast is there because the call takes a non-const pointer.
    ComRef<IWICStream> stream;
    if (FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()))))
        return Refusal("out of memory");
    ComRef<IWICBitmapDecoder> decoder;
    HRESULT result = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder);
    if (FAILED(result))
        return Failure("a broken or truncated picture", result);
    UINT count = 0;
    if (FAILED(result = decoder->GetFrameCount(&count)))
        return Failure("a broken or truncated picture", result);
    // Asked before any frame is decoded, so that a refused count costs no pixel work.
    if (auto refused = TooManyFrames(count))
        return refused;
    if (count == 0)
        return Refusal("it holds no image");

    // A GIF's canvas is its logical screen; any other picture's its image.
    std::optional<unsigned> width, height;
    if (gif) {
        ComRef<IWICMetadataQueryReader> reader;
        if (SUCCEEDED(decoder->GetMetadataQueryReader(&reader))) {
            width = MetadataNumber(reader.get(), L"/logscrdesc/Width");
            height = MetadataNumber(reader.get(), L"/logscrdesc/Height");
        }
    }
    for (UINT i = 0; i < count; ++i) {
        ComRef<IWICBitmapFrameDecode> frame;
        if (FAILED(result = decoder->GetFrame(i, &frame)))
            return Failure("a broken or truncated picture", result);
        UINT frameWidth = 0, frameHeight = 0;
        if (FAILED(result = frame->GetSize(&frameWidth, &frameHeight)))
            return Failure("a broken or truncated picture", result);
        // The size is judged from the header values, before the pixel buffer for it is allocated
        // below.
        if (auto refused = OversizedPicture(frameWidth, frameHeight))
            return refused;
        if (i == 0) {
            // If either number is missing, both are taken from the first frame, so the canvas
            // never mixes two sources.
            if (!width || !height)
                width = frameWidth, height = frameHeight;
            if (auto refused = OversizedPicture(*width, *height))
                return refused;
            if (auto refused = sink.Canvas(*width, *height))
                return refused;
        }
        PictureLayer layer;
        layer.Width = frameWidth;
        layer.Height = frameHeight;
        if (gif) {
            ComRef<IWICMetadataQueryReader> reader;
            // The result is not checked: without a reader each lookup gives nullopt, and the layer
            // gets offset 0, no delay and Disposal::Keep.
            frame->GetMetadataQueryReader(&reader);
            layer.Left = MetadataNumber(reader.get(), L"/imgdesc/Left").value_or(0);
            layer.Top = MetadataNumber(reader.get(), L"/imgdesc/Top").value_or(0);
            // Kept optional, so that a frame without a delay can be told from one with a delay of
            // 0.
            layer.DelayCentiseconds = MetadataNumber(reader.get(), L"/grctlext/Delay");
            const unsigned disposal = MetadataNumber(reader.get(), L"/grctlext/Disposal").value_or(0);
            layer.After = disposal == 2 ? Disposal::Background : disposal == 3 ? Disposal::Previous : Disposal::Keep;
        }
        // Brings whatever pixel format the file has to four bytes per pixel in the order red,
        // green, blue, alpha, so the sink sees a single layout.
        ComRef<IWICFormatConverter> converter;
        if (FAILED(factory->CreateFormatConverter(&converter)))
            return Refusal("out of memory");
        if (FAILED(result = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone,
                                                  nullptr, 0.0, WICBitmapPaletteTypeCustom)))
            return Failure("a picture whose pixels cannot be read", result);
        // Widening the first factor makes the product a size_t. A 3 x 2 frame needs 24 bytes, with
        // 12 to a row.
        layer.Rgba.resize(std::size_t{frameWidth} * frameHeight * 4);
        if (FAILED(result = converter->CopyPixels(nullptr, frameWidth * 4, static_cast<UINT>(layer.Rgba.size()),
                                                  layer.Rgba.data())))
            return Failure("a broken or truncated picture", result);
        if (auto refused = sink.Layer(std::move(layer)))
            return refused;
    }
    return std::nullopt;
}

HRESULT SetNumber(IWICMetadataQueryWriter* writer, const wchar_t* name, unsigned short number)
{
    PROPVARIANT value;
    ::PropVariantInit(&value);
    value.vt = VT_UI2;
    value.uiVal = number;
    return writer->SetMetadataByName(name, &value);
}

// The value only points at the caller's bytes. It must not be passed to PropVariantClear, as
// Variant would do, because that would free memory it does not own.
HRESULT SetBytes(IWICMetadataQueryWriter* writer, const wchar_t* name, const std::uint8_t* bytes, ULONG size)
{
    PROPVARIANT value;
    ::PropVariantInit(&value);
    value.vt = VT_UI1 | VT_VECTOR;
    value.caub.cElems = size;
    value.caub.pElems = const_cast<std::uint8_t*>(bytes);
    return writer->SetMetadataByName(name, &value);
}

// Returns the finished file or the reason for a refusal. Frames are written in the order of
// `images`; each one is committed before the next is begun, and the encoder last.
Encoded Encode(const std::vector<PictureImage>& images, bool gif)
{
    ComScope com;
    ComRef<IWICImagingFactory> factory;
    std::string why;
    if (!Factory(factory, why))
        return why;
    ComRef<IStream> stream;
    // TRUE ties the memory block to the stream: it is freed with the last reference, so the bytes
    // have to be copied out before this function returns.
    if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream)))
        return Refusal("out of memory");
    ComRef<IWICBitmapEncoder> encoder;
    HRESULT result = factory->CreateEncoder(gif ? GUID_ContainerFormatGif : GUID_ContainerFormatPng, nullptr, &encoder);
    if (FAILED(result) || FAILED(result = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)))
        return Failure("no encoder for the picture", result);
    ComRef<IWICPalette> palette;
    if (gif) {
        // Index 0 is opaque black and index 1 opaque white, matching the indices that the pixels
        // are turned into below.
        WICColor colours[2] = {0xFF000000, 0xFFFFFFFF};
        if (FAILED(factory->CreatePalette(&palette)) || FAILED(palette->InitializeCustom(colours, 2)))
            return Refusal("out of memory");
        // The application extension that makes browsers loop it forever.
        ComRef<IWICMetadataQueryWriter> writer;
        // Failure here is no error: without a writer, or with a value refused, the GIF is still
        // written, just without this extension.
        if (SUCCEEDED(encoder->GetMetadataQueryWriter(&writer))) {
            const std::uint8_t netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
            const std::uint8_t forever[] = {3, 1, 0, 0};
            SetBytes(writer.get(), L"/appext/Application", netscape, sizeof netscape);
            SetBytes(writer.get(), L"/appext/Data", forever, sizeof forever);
        }
    }
    bool delaysLeft = false;
    for (const PictureImage& image : images) {
        ComRef<IWICBitmapFrameEncode> frame;
        ComRef<IPropertyBag2> properties;
        if (FAILED(result = encoder->CreateNewFrame(&frame, &properties)) ||
            FAILED(result = frame->Initialize(properties.get())) ||
            FAILED(result = frame->SetSize(image.Width, image.Height)))
            return Failure("the picture could not be made", result);
        // SetPixelFormat writes back the format the encoder settled on, which may be another one.
        // That is why `format` is compared again below before any pixels are handed over.
        WICPixelFormatGUID format = gif ? GUID_WICPixelFormat8bppIndexed : GUID_WICPixelFormat8bppGray;
        if (FAILED(result = frame->SetPixelFormat(&format)))
            return Failure("the picture could not be made", result);
        // A copy, because a GIF needs its grey values replaced by palette indices: 127 becomes 0,
        // 128 becomes 1.
        std::vector<std::uint8_t> pixels = image.Grey;
        if (gif) {
            if (format != GUID_WICPixelFormat8bppIndexed || FAILED(result = frame->SetPalette(palette.get())))
                return Failure("the GIF encoder takes no indexed pixels", result);
            for (std::uint8_t& pixel : pixels)
                pixel = pixel > 127 ? 1 : 0;
            // Wine's encoder offers no metadata writer: the delays are then
            // put into the bytes afterwards.
            ComRef<IWICMetadataQueryWriter> writer;
            // One frame whose delay cannot be set is enough to have the delays of all frames put
            // in afterwards.
            if (FAILED(frame->GetMetadataQueryWriter(&writer)) ||
                FAILED(SetNumber(writer.get(), L"/grctlext/Delay",
                                 static_cast<unsigned short>(image.DelayCentiseconds))))
                delaysLeft = true;
        } else if (format != GUID_WICPixelFormat8bppGray) {
            return Refusal("the PNG encoder takes no grey pixels");
        }
        // Both formats use one byte per pixel without padding, so the row stride equals the width.
        if (FAILED(result = frame->WritePixels(image.Height, image.Width, static_cast<UINT>(pixels.size()),
                                               pixels.data())) ||
            FAILED(result = frame->Commit()))
            return Failure("the picture could not be made", result);
    }
    // Finishes the file in the stream; the size and the bytes are read only after this.
    if (FAILED(result = encoder->Commit()))
        return Failure("the picture could not be made", result);

    // The length comes from the stream, since the memory block behind it can be larger than what
    // was written.
    STATSTG status{};
    HGLOBAL memory = nullptr;
    if (FAILED(stream->Stat(&status, STATFLAG_NONAME)) || FAILED(::GetHGlobalFromStream(stream.get(), &memory)))
        return Refusal("the picture could not be read back");
    const auto* begin = static_cast<const std::uint8_t*>(::GlobalLock(memory));
    if (!begin)
        return Refusal("the picture could not be read back");
    // Copied while the block is locked, as `begin` is not to be used after the unlock.
    std::vector<std::uint8_t> bytes(begin, begin + status.cbSize.QuadPart);
    ::GlobalUnlock(memory);
    if (gif && delaysLeft) {
        std::vector<unsigned> delays;
        for (const PictureImage& image : images)
            delays.push_back(image.DelayCentiseconds);
        // One delay per image, in the order the frames were written.
        auto delayed = GifWithDelays(bytes, delays);
        if (!delayed)
            return Refusal("the GIF encoder wrote blocks that could not be read back");
        return std::move(*delayed);
    }
    return bytes;
}

// Chooses by kind between the two functions above. It has no fields, and COM is set up anew within
// each call.
class WindowsPictureCodec : public PictureCodec {
public:
    std::optional<std::string> Decode(PictureKind kind, std::span<const std::uint8_t> bytes,
                                      PictureSink& sink) const override
    {
        // The qualified name is needed: a plain Decode would find this member instead of the free
        // function.
        return animation::Decode(bytes, kind == PictureKind::Gif, sink);
    }

    Encoded Encode(PictureKind kind, const std::vector<PictureImage>& images) const override
    {
        if (images.empty())
            return Refusal("no image to write");
        if (kind == PictureKind::Jpeg)
            return Refusal("JPEG is not written");
        // A PNG holds one picture here, so only the first image is written and the others are left
        // out.
        if (kind == PictureKind::Png)
            return animation::Encode({images.front()}, false);
        return animation::Encode(images, true);
    }
};

} // namespace

const PictureCodec& PlatformPictureCodec()
{
    // Made on the first call and kept until the program ends, so the reference stays valid for
    // callers.
    static const WindowsPictureCodec codec;
    return codec;
}

} // namespace animation
