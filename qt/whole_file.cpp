#include "qt/whole_file.h"

#include <QFile>
#include <QSaveFile>

namespace qt {

FileBytes ReadWholeFile(const QString& path, std::size_t limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, file.errorString()};
    // One byte past the limit tells a file that is too large, whatever its
    // size claims (a pipe or a special file has none).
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
