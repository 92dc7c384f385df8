// hid-caps: prints what each top-level collection of a report descriptor
// declares, as the program computes it. Given files (raw binary, or hex
// text with or without spaces), it reads those; with no argument it lists
// the system's HID devices.

#include "hid_backend.h"
#include "report_descriptor.h"

#include <QCoreApplication>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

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

int DescribeFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "hid-caps: %s: cannot read the file\n", path);
        return 1;
    }
    std::vector<std::uint8_t> contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        std::fprintf(stderr, "hid-caps: %s: cannot read the file\n", path);
        return 1;
    }
    const std::vector<std::uint8_t> descriptor = FromHexText(contents).value_or(contents);
    const hid::ParsedDescriptor parsed = hid::ParseReportDescriptor(descriptor);
    if (!parsed.ok()) {
        std::fprintf(stderr, "hid-caps: %s: byte %zu: %s\n", path, parsed.Error->Offset, parsed.Error->Message.c_str());
        return 1;
    }
    for (const hid::TopLevelCollection& c : parsed.Collections)
        PrintCaps(path, c.Caps);
    return 0;
}

int DescribeSystem()
{
    std::unique_ptr<hid::HidBackend> backend = hid::CreatePlatformHidBackend();
    const std::vector<hid::HidCollectionInfo> present = backend->Scan();
    if (present.empty())
        std::fprintf(stderr, "hid-caps: no HID device found\n");
    for (const hid::HidCollectionInfo& info : present) {
        char ids[32];
        std::snprintf(ids, sizeof ids, " (%04x:%04x)", info.VendorID, info.ProductID);
        PrintCaps(info.Node + ids, backend->Capabilities(info).Caps);
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        int qtArgc = 1;
        QCoreApplication app(qtArgc, argv); // the backend's hot-plug watch needs one
        return DescribeSystem();
    }
    int status = 0;
    for (int i = 1; i < argc; ++i)
        status |= DescribeFile(argv[i]);
    return status;
}
