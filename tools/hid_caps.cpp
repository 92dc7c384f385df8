// hid-caps: prints what each top-level collection of a report descriptor
// declares, as the program computes it. Given files (raw binary, or hex
// text with or without spaces), it reads those; with no argument it lists
// the system's HID devices.

#include "hid_backend.h"
#include "report_descriptor.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Hex text of the longest descriptor, spaced and broken into lines, fits
// many times over; a file longer than this is no descriptor.
constexpr std::size_t kMaxFileSize = 64 * 1024;

constexpr const char* kUsage = "usage: hid-caps [FILE...]\n"
                               "       hid-caps --help | --version\n"
                               "\n"
                               "With FILEs, reads each as a HID report descriptor (raw bytes, or hex text\n"
                               "with or without spaces) and prints every top-level collection's usage page,\n"
                               "usage and report lengths, or the byte at which the descriptor is malformed.\n"
                               "Without, lists the system's HID collections the same way, each with its\n"
                               "node and vendor:product, and says why one declares nothing.\n"
                               "\n"
                               "Exit status: 0 when everything was read, 1 when a file was refused, 2 on\n"
                               "a usage error.\n";

// Hex text is taken as hex only if every character is a hex digit or white
// space and the digits pair up; anything else is raw bytes.
std::optional<std::vector<std::uint8_t>> FromHexText(const std::vector<std::uint8_t>& contents)
{
    std::string digits;
    for (std::uint8_t c : contents) {
        if (std::isspace(c))
            continue;
        if (!std::isxdigit(c))
            return std::nullopt;
        digits += static_cast<char>(c);
    }
    if (digits.empty() || digits.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

void PrintCaps(const std::string& prefix, const hid::HIDP_CAPS& caps)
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
    const std::vector<std::uint8_t> descriptor = FromHexText(*contents).value_or(*contents);
    if (descriptor.size() > hid::kMaxReportDescriptorSize)
        return Refuse(path, "descriptor of " + std::to_string(descriptor.size()) + " bytes, longer than the " +
                                std::to_string(hid::kMaxReportDescriptorSize) + " a HID device may have");
    const hid::ParsedDescriptor parsed = hid::ParseReportDescriptor(descriptor);
    if (!parsed.ok())
        return Refuse(path, "byte " + std::to_string(parsed.Error->Offset) + ": " + parsed.Error->Message);
    for (const hid::TopLevelCollection& c : parsed.Collections)
        PrintCaps(path, c.Caps);
    return 0;
}

// One look at the system: nothing to post, nothing to watch.
class NoEventLoop : public hid::EventLoop {
public:
    void Post(std::function<void()>) override {}
    std::unique_ptr<Watch> WatchReadable(int, std::function<void()>) override { return nullptr; }
};

int DescribeSystem()
{
    NoEventLoop loop;
    std::unique_ptr<hid::HidBackend> backend = hid::CreatePlatformHidBackend(loop);
    const std::vector<hid::HidCollectionInfo> present = backend->Scan();
    if (present.empty())
        std::fprintf(stderr, "hid-caps: no HID device found\n");
    for (const hid::HidCollectionInfo& info : present) {
        char ids[32];
        std::snprintf(ids, sizeof ids, " (%04x:%04x)", info.VendorID, info.ProductID);
        PrintCaps(info.Node + ids, backend->Capabilities(info).Caps);
        if (!info.Unusable.empty())
            std::printf("    no capabilities: %s\n", info.Unusable.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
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
