#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace qt {

// A file's bytes as a whole, or why they could not be had.
struct FileBytes {
    QByteArray Bytes;
    QString Error; // empty when read
};

// Reads the file at `path` if it holds at most `limit` bytes; a larger one
// is refused unread.
FileBytes ReadWholeFile(const QString& path, std::size_t limit);

// Writes `bytes` as the file at `path` atomically: into a new file in the
// same folder, flushed to the disk, then renamed over the old one. On a
// failure (a full disk, a folder it may not write) the old file is left
// whole; returns why it failed, or an empty text.
QString SaveWholeFile(const QString& path, const QByteArray& bytes);

} // namespace qt
