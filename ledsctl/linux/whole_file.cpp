#include "ledsctl/whole_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ledsctl {

namespace {

std::string Errno() { return std::strerror(errno); }

bool WriteAll(int fd, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

// The mode a new file gets from open(2): 0666 less the umask, which can
// only be read by setting it.
mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::filesystem::path PathOfUtf8(const std::string& utf8) { return std::filesystem::path(utf8); }

std::string ReplaceWholeFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes)
{
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    // A name no other writer has, beside the target: the rename stays in
    // one folder, and so on one file system.
    std::string name = (folder / ".ledsctl-XXXXXX").string();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return Errno();
    struct stat old {};
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
    std::string why;
    if (!WriteAll(fd, bytes) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        why = Errno();
    if (::close(fd) != 0 && why.empty())
        why = Errno();
    if (why.empty() && ::rename(name.c_str(), target.c_str()) != 0)
        why = Errno();
    if (!why.empty()) {
        ::unlink(name.c_str());
        return why;
    }
    // The rename itself reaches the disk with its folder.
    if (const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return {};
}

} // namespace ledsctl
