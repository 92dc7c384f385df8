#pragma once

// What the test process holds: open descriptors and resident memory. The
// standard library alone, so that a build without Qt uses it too.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

inline int OpenFdCount()
{
    std::error_code error;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

// Every Unix socket's path by inode, as /proc/net/unix lists them ("Num
// RefCount Protocol Flags Type St Inode Path"); an unnamed one's is empty.
inline std::unordered_map<std::string, std::string> UnixSocketPaths()
{
    std::unordered_map<std::string, std::string> paths;
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line); // the header
    while (std::getline(table, line)) {
        std::istringstream words(line);
        const std::vector<std::string> fields{std::istream_iterator<std::string>(words),
                                              std::istream_iterator<std::string>()};
        if (fields.size() > 6)
            paths.emplace(fields[6], fields.size() > 7 ? fields[7] : std::string());
    }
    return paths;
}

// What descriptor `fd` refers to ("/dev/pts/3", "socket:[123]"), or nothing.
inline std::string FdTarget(const std::string& fd)
{
    char target[256] = {};
    const ssize_t length = ::readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target - 1);
    return std::string(target, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// Open descriptors but the ends of Unix sockets at a path under `folder`:
// each one's number with what its /proc/self/fd link names ("socket:[INODE]").
inline std::map<int, std::string> OpenFdsBesideSocketsUnder(const std::string& folder)
{
    std::map<int, std::string> targets;
    // A descriptor listed whose link cannot be read was closed in between
    // (by another thread: the emulation's); it is not counted.
    std::vector<std::string> listed;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        listed.push_back(it->path().filename().string());
    for (const std::string& fd : listed)
        if (const std::string target = FdTarget(fd); !target.empty())
            targets.emplace(std::stoi(fd), target);
    // Read after the links: a Unix socket listed then and missing now was closed.
    const std::unordered_map<std::string, std::string> paths = UnixSocketPaths();
    for (auto it = targets.begin(); it != targets.end();) {
        bool counted = true;
        if (it->second.starts_with("socket:[")) {
            const std::string inode = it->second.substr(8, it->second.size() - 9);
            if (const auto path = paths.find(inode); path != paths.end())
                counted = !path->second.starts_with(folder);
            else
                counted = FdTarget(std::to_string(it->first)) == it->second; // still open: another kind
        }
        it = counted ? std::next(it) : targets.erase(it);
    }
    return targets;
}

// The descriptors one snapshot has and the other has not, for a message.
inline std::string FdDifference(const std::map<int, std::string>& before, const std::map<int, std::string>& after)
{
    std::string lines;
    const auto add = [&](const char* what, int fd, const std::string& target) {
        if (!lines.empty())
            lines += "; ";
        lines += std::string(what) + " " + std::to_string(fd) + " -> " + target;
    };
    for (const auto& [fd, target] : before)
        if (const auto now = after.find(fd); now == after.end() || now->second != target)
            add("closed", fd, target);
    for (const auto& [fd, target] : after)
        if (const auto then = before.find(fd); then == before.end() || then->second != target)
            add("opened", fd, target);
    return lines;
}

inline long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident))
        return -1;
    return resident * sysconf(_SC_PAGESIZE);
}
