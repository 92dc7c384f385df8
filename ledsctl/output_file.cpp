#include "ledsctl/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace ledsctl {

namespace {

std::filesystem::path PathOf(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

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
    const std::filesystem::path target = PathOf(path);
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::status(target, ec).type();
    if (type == std::filesystem::file_type::directory)
        return "is a folder";
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found)
        return WriteInto(target, bytes); // a device or a pipe is written to, never replaced
    // A name of its own beside the target: the rename stays in one folder,
    // and so on one file system.
    std::filesystem::path temporary = target;
    temporary += ".ledsctl-new";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out)
        return std::strerror(errno);
    errno = 0;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    const bool written = static_cast<bool>(out);
    const int writeError = errno;
    out.close();
    if (!written || out.fail()) {
        std::filesystem::remove(temporary, ec);
        return writeError ? std::strerror(writeError) : "write failed";
    }
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return ec.message();
    }
    return {};
}

} // namespace ledsctl
