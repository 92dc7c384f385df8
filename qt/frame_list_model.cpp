#include "qt/frame_list_model.h"

#include "animation/play_format.h"

#include <QBrush>
#include <QIcon>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>

namespace qt {

namespace {

// A frame's number in a drag, for a move within the strip only.
constexpr char kFrameMime[] = "application/x-leds-frame-number";

QString HoldText(const animation::Frame& frame)
{
    const auto hold = frame.Hold.value_or(animation::kDefaultHold);
    return QStringLiteral("%1 ms").arg(qlonglong(hold.count()));
}

QPixmap Thumbnail(const animation::MatrixRows& rows)
{
    constexpr int led = FrameListModel::kThumbnailPixels / 8;
    QPixmap picture(FrameListModel::kThumbnailPixels, FrameListModel::kThumbnailPixels);
    picture.fill(QColor(0x40, 0, 0));
    QPainter painter(&picture);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (animation::Lit(rows, r, c))
                painter.fillRect(c * led, r * led, led, led, QColor(0xFF, 0, 0));
    return picture;
}

} // namespace

FrameListModel::FrameListModel(editor::MatrixEditor& editor, QObject* parent)
    : QAbstractListModel(parent), editor_(editor), rows_(int(editor.Document().Count()))
{
}

void FrameListModel::DocumentChanged()
{
    const int now = int(editor_.Document().Count());
    if (now != rows_) {
        beginResetModel();
        rows_ = now;
        endResetModel();
        return;
    }
    // The views ask again for the rows they show, no more.
    if (rows_ > 0)
        emit dataChanged(index(0), index(rows_ - 1));
}

int FrameListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant FrameListModel::data(const QModelIndex& index, int role) const
{
    const animation::Document& document = editor_.Document();
    if (!index.isValid() || std::size_t(index.row()) >= document.Count())
        return {};
    const std::size_t at = std::size_t(index.row());
    const animation::Frame& frame = document.Frames()[at];
    const bool current = at == document.Current();
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("%1\n%2").arg(at + 1).arg(HoldText(frame));
    case Qt::DecorationRole:
        return Thumbnail(frame.Rows);
    case Qt::AccessibleTextRole:
        return QStringLiteral("Frame %1 of %2, %3%4")
            .arg(at + 1)
            .arg(document.Count())
            .arg(HoldText(frame), current ? QStringLiteral(", current") : QString());
    case Qt::ToolTipRole:
        return QString::fromStdString(animation::FrameLine(frame));
    }
    return {};
}

Qt::ItemFlags FrameListModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags base = QAbstractListModel::flags(index);
    // Dropped between frames, never onto one.
    return index.isValid() ? base | Qt::ItemIsDragEnabled : base | Qt::ItemIsDropEnabled;
}

Qt::DropActions FrameListModel::supportedDropActions() const { return Qt::MoveAction; }

QStringList FrameListModel::mimeTypes() const { return {QString::fromLatin1(kFrameMime)}; }

QMimeData* FrameListModel::mimeData(const QModelIndexList& indexes) const
{
    // One frame moves at a time: the one the drag started on.
    if (indexes.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kFrameMime), QByteArray::number(indexes.first().row()));
    return data;
}

bool FrameListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int, const QModelIndex&) const
{
    return action == Qt::MoveAction && data && data->hasFormat(QString::fromLatin1(kFrameMime));
}

bool FrameListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    bool ok = false;
    const int from = data->data(QString::fromLatin1(kFrameMime)).toInt(&ok);
    if (!ok || from < 0 || from >= rows_)
        return false;
    // `row` is the gap the frame is dropped into (-1: after the last); the
    // frame's new index counts without it.
    const int gap = row < 0 || row > rows_ ? rows_ : row;
    const int to = gap > from ? gap - 1 : gap;
    if (to != from)
        editor_.MoveFrame(std::size_t(from), std::size_t(to));
    // The editor's change has already reset the list: nothing for the view
    // to take away after the drag.
    return false;
}

} // namespace qt
