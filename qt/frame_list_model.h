#pragma once

#include "editor/matrix_editor.h"

#include <QAbstractListModel>

namespace qt {

// The document's frames as a list for the frames strip: each frame's
// picture, number and hold, and for assistive technology "Frame 3 of 12,
// 100 ms, current" (the strip marks the current one as its current item). It holds no frame of its own: it reads the
// editor's document, and a drag within the strip moves a frame through the editor.
class FrameListModel : public QAbstractListModel {
public:
    static constexpr int kThumbnailPixels = 32; // 4 pixels an LED

    explicit FrameListModel(editor::MatrixEditor& editor, QObject* parent = nullptr);

    // The document changed: the list follows (frames added or taken away
    // reset it; otherwise every row may show otherwise).
    void DocumentChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    editor::MatrixEditor& editor_;
    int rows_ = 0; // as the views were last told
};

} // namespace qt
