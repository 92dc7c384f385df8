#include "ledsctl/device_path.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ledsctl {

namespace {

constexpr int kMaxLinks = 40; // as the kernel follows at most 40 links in one lookup

// The absolute path without links, "." or ".." that `path` names, as
// realpath(3) gives it; built here from lstat and readlink, as the realpath
// of umockdev's test bed (0.17) corrupts the heap on a /dev path.
std::optional<std::string> Resolved(const std::string& path)
{
    std::vector<std::string> pending; // components still to take, the next one last
    const auto push = [&](std::string_view text) {
        std::vector<std::string> parts;
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t slash = std::min(text.find('/', start), text.size());
            parts.emplace_back(text.substr(start, slash - start));
            start = slash + 1;
        }
        pending.insert(pending.end(), parts.rbegin(), parts.rend());
    };
    if (path.starts_with('/')) {
        push(path);
    } else {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return std::nullopt;
        push(std::string(cwd) + "/" + path);
    }
    std::vector<std::string> resolved;
    const auto joined = [&](const std::vector<std::string>& parts) {
        std::string text;
        for (const std::string& part : parts)
            text += "/" + part;
        return text.empty() ? std::string("/") : text;
    };
    int links = 0;
    while (!pending.empty()) {
        const std::string part = pending.back();
        pending.pop_back();
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!resolved.empty())
                resolved.pop_back();
            continue;
        }
        resolved.push_back(part);
        const std::string candidate = joined(resolved);
        struct stat status {};
        if (::lstat(candidate.c_str(), &status) != 0)
            return std::nullopt;
        if (S_ISLNK(status.st_mode)) {
            if (++links > kMaxLinks)
                return std::nullopt;
            char target[PATH_MAX];
            const ssize_t length = ::readlink(candidate.c_str(), target, sizeof target);
            if (length < 0 || static_cast<std::size_t>(length) >= sizeof target)
                return std::nullopt;
            resolved.pop_back();
            const std::string_view link(target, static_cast<std::size_t>(length));
            if (link.starts_with('/'))
                resolved.clear();
            push(link);
        } else if (!S_ISDIR(status.st_mode) && std::any_of(pending.begin(), pending.end(), [](const std::string& p) {
                       return !p.empty() && p != ".";
                   })) {
            return std::nullopt; // a file in the middle of a path
        }
    }
    return joined(resolved);
}

} // namespace

bool NamesNode(const std::string& given, const std::string& listed)
{
    if (given == listed)
        return true;
    // Both sides resolved: the listed node may itself be a link (as in a test bed).
    const std::optional<std::string> node = Resolved(listed);
    return node && Resolved(given) == node;
}

} // namespace ledsctl
