#pragma once

// What the test process holds: open descriptors and resident memory.

#include <QDir>
#include <QFile>
#include <QHash>

#include <unistd.h>
#include <utility>

inline int OpenFdCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Every Unix socket's path by inode, as /proc/net/unix lists them ("Num
// RefCount Protocol Flags Type St Inode Path"); an unnamed one's is empty.
inline QHash<QByteArray, QByteArray> UnixSocketPaths()
{
    QHash<QByteArray, QByteArray> paths;
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return paths;
    table.readLine(); // the header
    for (QByteArray line = table.readLine(); !line.isEmpty(); line = table.readLine()) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 6)
            paths.insert(fields[6], fields.size() > 7 ? fields[7] : QByteArray());
    }
    return paths;
}

// What descriptor `fd` refers to ("/dev/pts/3", "socket:[123]"), or nothing.
inline QByteArray FdTarget(const QString& fd)
{
    char target[256] = {};
    const ssize_t length = ::readlink(QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd).constData(), target,
                                      sizeof target - 1);
    return QByteArray(target, length > 0 ? int(length) : 0);
}

// Open descriptors but the ends of Unix sockets at a path under `folder`,
// each told by what its /proc/self/fd link names ("socket:[INODE]").
inline int OpenFdCountBesideSocketsUnder(const QByteArray& folder)
{
    QList<std::pair<QString, QByteArray>> targets;
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
        targets.append({fd, FdTarget(fd)});
    // Read after the links: a Unix socket listed then and missing now was closed.
    const QHash<QByteArray, QByteArray> paths = UnixSocketPaths();
    int count = 0;
    for (const auto& [fd, target] : targets) {
        if (!target.startsWith("socket:[")) {
            ++count;
            continue;
        }
        const auto path = paths.constFind(target.mid(8).chopped(1));
        if (path != paths.cend())
            count += path->startsWith(folder) ? 0 : 1;
        else
            count += FdTarget(fd) == target ? 1 : 0; // still open: a socket of another kind
    }
    return count;
}

inline long ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * sysconf(_SC_PAGESIZE) : -1;
}
