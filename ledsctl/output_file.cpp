#include "ledsctl/output_file.h"

#include "ledsctl/whole_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace ledsctl {

namespace {

// Writes straight into what is there: for what cannot be replaced.
std::string WriteInto(const std::filesystem::path& target, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(target, std::ios::binary);
    if (!out)
        return std::strerror(errno);
    errno = 0;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out)
        return errno ? std::strerror(errno) : "write failed";
    return {};
}

} // namespace

std::string WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::filesystem::path target = PathOfUtf8(path);
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::status(target, ec).type();
    if (type == std::filesystem::file_type::directory)
        return "is a folder";
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found)
        return WriteInto(target, bytes); // a device or a pipe is written to, never replaced
    return ReplaceWholeFile(target, bytes);
}

} // namespace ledsctl
