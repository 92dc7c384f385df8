#pragma once

// What the test process holds: open descriptors and resident memory.

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QStringList>

#include <unistd.h>
#include <iterator>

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

// Open descriptors but the ends of Unix sockets at a path under `folder`:
// each one's number with what its /proc/self/fd link names ("socket:[INODE]").
inline QMap<int, QByteArray> OpenFdsBesideSocketsUnder(const QByteArray& folder)
{
    QMap<int, QByteArray> targets;
    // A descriptor listed whose link cannot be read was closed in between
    // (by another thread: the emulation's); it is not counted.
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
        if (const QByteArray target = FdTarget(fd); !target.isEmpty())
            targets.insert(fd.toInt(), target);
    // Read after the links: a Unix socket listed then and missing now was closed.
    const QHash<QByteArray, QByteArray> paths = UnixSocketPaths();
    for (auto it = targets.begin(); it != targets.end();) {
        bool counted = true;
        if (it.value().startsWith("socket:[")) {
            const auto path = paths.constFind(it.value().mid(8).chopped(1));
            if (path != paths.cend())
                counted = !path->startsWith(folder);
            else
                counted = FdTarget(QString::number(it.key())) == it.value(); // still open: another kind
        }
        it = counted ? std::next(it) : targets.erase(it);
    }
    return targets;
}

// The descriptors one snapshot has and the other has not, for a message.
inline QString FdDifference(const QMap<int, QByteArray>& before, const QMap<int, QByteArray>& after)
{
    QStringList lines;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key()) != it.value())
            lines << QStringLiteral("closed %1 -> %2").arg(it.key()).arg(QString::fromUtf8(it.value()));
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value())
            lines << QStringLiteral("opened %1 -> %2").arg(it.key()).arg(QString::fromUtf8(it.value()));
    return lines.join(QStringLiteral("; "));
}

inline long ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * sysconf(_SC_PAGESIZE) : -1;
}
