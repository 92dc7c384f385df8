#include "qt/whole_file.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qt {

FileBytes ReadWholeFile(const QString& path, std::size_t limit)
{
    // Only a regular file: opening a named pipe would wait for a writer,
    // and reading a device for ever, on the window's thread. Opened without
    // waiting, then asked what it is, so that nothing can swap it between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {{}, QString::fromLocal8Bit(std::strerror(errno))};
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return {{}, QStringLiteral("not a regular file")};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {{}, file.errorString()};
    }
    // One byte past the limit tells a file that is too large, whatever its
    // size said a moment ago.
    QByteArray bytes = file.read(qint64(limit) + 1);
    if (file.error() != QFileDevice::NoError)
        return {{}, file.errorString()};
    if (std::size_t(bytes.size()) > limit)
        return {{}, QStringLiteral("larger than %1 MiB").arg(limit / (1024 * 1024))};
    return {std::move(bytes), {}};
}

QString SaveWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Never writing into the old file in place, even where no new file can
    // be made beside it: a failure must leave it whole.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return why;
    }
    // commit() flushes, syncs to the disk and renames.
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace qt
