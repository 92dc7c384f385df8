// hid-caps: prints what each top-level collection of a report descriptor
// declares, as the program computes it. Given files (raw binary, or hex
// text), it reads those; with no argument it lists the system's HID devices.

#include "device/hid_backend.h"
#include "device/report_descriptor.h"
#include "ledsctl/linux/standard_descriptors.h"
#include "ledsctl/standard_streams.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

// Hex text of the longest descriptor, spaced and broken into lines, fits
// many times over; a file longer than this is no descriptor.
constexpr std::size_t kMaxFileSize = 64 * 1024;

// Standard output could not be written: what was printed is lost.
constexpr int kOutputLost = 3;

constexpr const char* kUsage = "usage: hid-caps [FILE...]\n"
                               "       hid-caps --help | --version\n"
                               "\n"
                               "With FILEs, reads each as a HID report descriptor and prints every top-level\n"
                               "collection's usage page, usage and report lengths, or the byte at which the\n"
                               "descriptor is malformed. A file is raw bytes, or hex text: hex digits with\n"
                               "or without spaces, or 0x-prefixed bytes separated by commas as in C, with\n"
                               "comments from # or // to the end of a line, after an optional UTF-8\n"
                               "byte-order mark; other text is refused with its line.\n"
                               "Without, lists the system's HID collections the same way, each with its\n"
                               "node and vendor:product, and says why one declares nothing.\n"
                               "\n"
                               "Exit status: 0 when everything was read, 1 when a file was refused, 2 on\n"
                               "a usage error, 3 when standard output could not be written.\n";

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::uint8_t HexValue(char c) { return static_cast<std::uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); }

// A file is text when every byte is printable ASCII or white space, or when
// it starts with a UTF-8 byte-order mark. No report descriptor is text: its
// collections open with 0xA1.
bool IsText(std::string_view contents)
{
    for (unsigned char c : contents)
        if ((c < 0x20 || c > 0x7E) && !std::strchr("\t\n\v\f\r", c))
            return false;
    return true;
}

// The bytes of hex text: hex digits, spaced or not ("0600ff09 80"), and
// C-style bytes ("0x06, 0x00,"), with comments from "#" or "//" to the end of
// a line. Anything else is refused with its line, never read as bytes.
std::variant<std::vector<std::uint8_t>, std::string> FromHexText(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    int half = -1; // the value of a digit waiting for its pair
    int line = 1;
    const auto notHex = [&] { return "not hex text at line " + std::to_string(line); };
    const auto separator = [&](std::size_t i) {
        return i >= text.size() || std::isspace(static_cast<unsigned char>(text[i])) || text[i] == ',' ||
               text[i] == '#' || text.substr(i, 2) == "//";
    };
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '#' || text.substr(i, 2) == "//") {
            i = std::min(text.find('\n', i), text.size());
        } else if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
            ++i;
        } else if (c == '0' && i + 1 < text.size() && (text[i + 1] | 0x20) == 'x' && (i == 0 || separator(i - 1))) {
            std::size_t digits = 0;
            while (i + 2 + digits < text.size() && IsHexDigit(text[i + 2 + digits]))
                ++digits;
            if (digits == 0 || digits > 2 || !separator(i + 2 + digits))
                return notHex();
            if (half >= 0)
                return std::string("odd number of hex digits");
            bytes.push_back(digits == 1
                                ? HexValue(text[i + 2])
                                : static_cast<std::uint8_t>(HexValue(text[i + 2]) << 4 | HexValue(text[i + 3])));
            i += 2 + digits;
        } else if (IsHexDigit(c)) {
            if (half >= 0) {
                bytes.push_back(static_cast<std::uint8_t>(half << 4 | HexValue(c)));
                half = -1;
            } else {
                half = HexValue(c);
            }
            ++i;
        } else {
            return notHex();
        }
    }
    if (half >= 0)
        return std::string("odd number of hex digits");
    if (bytes.empty())
        return std::string("no bytes in the hex text");
    return bytes;
}

// The descriptor a file holds: raw bytes, or hex text after an optional
// UTF-8 byte-order mark.
std::variant<std::vector<std::uint8_t>, std::string> DescriptorBytes(const std::vector<std::uint8_t>& contents)
{
    std::string_view text(reinterpret_cast<const char*>(contents.data()), contents.size());
    const bool marked = text.starts_with("\xEF\xBB\xBF");
    if (marked)
        text.remove_prefix(3);
    if (contents.empty() || (!marked && !IsText(text)))
        return contents;
    return FromHexText(text);
}

void PrintCaps(const std::string& prefix, const device::Capabilities& caps)
{
    std::printf("%s: usage_page=0x%04x usage=0x%04x input=%u output=%u feature=%u\n", prefix.c_str(), caps.UsagePage,
                caps.Usage, caps.InputReportByteLength, caps.OutputReportByteLength, caps.FeatureReportByteLength);
}

int Refuse(const char* path, const std::string& why)
{
    std::fprintf(stderr, "hid-caps: %s: %s\n", path, why.c_str());
    return 1;
}

// The file's bytes, at most kMaxFileSize of them; only a regular file is read.
std::optional<std::vector<std::uint8_t>> ReadDescriptorFile(const char* path, std::string& why)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error) {
        why = "cannot read the file: " + error.message();
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        why = "not a regular file";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        why = std::string("cannot read the file: ") + std::strerror(errno);
        return std::nullopt;
    }
    std::vector<std::uint8_t> contents(kMaxFileSize + 1);
    file.read(reinterpret_cast<char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
    if (file.bad()) {
        why = "cannot read the file";
        return std::nullopt;
    }
    contents.resize(static_cast<std::size_t>(file.gcount()));
    if (contents.size() > kMaxFileSize) {
        why = "longer than " + std::to_string(kMaxFileSize) + " bytes: not a report descriptor";
        return std::nullopt;
    }
    return contents;
}

int DescribeFile(const char* path)
{
    std::string why;
    const std::optional<std::vector<std::uint8_t>> contents = ReadDescriptorFile(path, why);
    if (!contents)
        return Refuse(path, why);
    const auto bytes = DescriptorBytes(*contents);
    if (const auto* notHex = std::get_if<std::string>(&bytes))
        return Refuse(path, *notHex);
    const std::vector<std::uint8_t>& descriptor = std::get<std::vector<std::uint8_t>>(bytes);
    if (descriptor.size() > device::kMaxReportDescriptorSize)
        return Refuse(path, "descriptor of " + std::to_string(descriptor.size()) + " bytes, longer than the " +
                                std::to_string(device::kMaxReportDescriptorSize) + " a HID device may have");
    const device::ParsedDescriptor parsed = device::ParseReportDescriptor(descriptor);
    if (!parsed.Ok())
        return Refuse(path, "byte " + std::to_string(parsed.Error->Offset) + ": " + parsed.Error->Message);
    for (const device::TopLevelCollection& c : parsed.Collections)
        PrintCaps(path, c.Caps);
    return 0;
}

// One look at the system: nothing to post, nothing to watch.
class NoEventLoop : public loops::EventLoop {
public:
    void Post(std::function<void()>) override {}
    std::unique_ptr<Watch> WatchReadable(int, std::function<void()>) override { return nullptr; }
};

int DescribeSystem()
{
    NoEventLoop loop;
    std::unique_ptr<device::HidBackend> backend = device::CreatePlatformHidBackend(loop);
    const std::vector<device::HidCollectionInfo> present = backend->Scan();
    if (present.empty())
        std::fprintf(stderr, "hid-caps: no HID device found\n");
    for (const device::HidCollectionInfo& info : present) {
        char ids[32];
        std::snprintf(ids, sizeof ids, " (%04x:%04x)", info.VendorId, info.ProductId);
        PrintCaps(info.Node + ids, backend->Capabilities(info).Caps);
        if (!info.Unusable.empty())
            std::printf("    no capabilities: %s\n", info.Unusable.c_str());
    }
    return 0;
}

} // namespace

namespace {

int Run(int argc, char* argv[])
{
    if (argc < 2)
        return DescribeSystem();
    int first = 1;
    if (std::string_view(argv[1]) == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (std::string_view(argv[1]) == "--version") {
        std::printf("hid-caps %s\n", LEDS_VERSION);
        return 0;
    }
    if (std::string_view(argv[1]) == "--")
        first = 2;
    else if (argv[1][0] == '-' && argv[1][1] != '\0') {
        std::fprintf(stderr, "hid-caps: unknown option %s\n%s", argv[1], kUsage);
        return 2;
    }
    int status = 0;
    for (int i = first; i < argc; ++i)
        status |= DescribeFile(argv[i]);
    return status;
}

} // namespace

int main(int argc, char* argv[])
{
    ledsctl::GuardStandardDescriptors();
    const int status = Run(argc, argv);
    return ledsctl::CloseStandardOutput("hid-caps") ? status : kOutputLost;
}
