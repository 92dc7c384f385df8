#pragma once

#include "qt/frame_list_model.h"
#include "qt/leds_widget.h"

#include "animation/transform.h"
#include "animation/frame.h"

#include <QMainWindow>

#include <memory>
#include <vector>

class QAction;
class QImage;
class QLabel;
class QListView;
class QTimer;
class QMenu;

namespace qt {

// The LEDs window: the form, unchanged, with a menu bar above it, the
// frames strip below it and the play state beneath; a view of the form's
// editor and its document. Files are read and written here, their format is
// the core's; every edit is the editor's.
class EditorWindowWidget : public QMainWindow {
public:
    EditorWindowWidget(std::unique_ptr<device::HidBackend> backend, loops::EventLoop& loop, QWidget* parent = nullptr);
    ~EditorWindowWidget() override;

    LedsWidget& Form() { return *form_; }
    const LedsWidget& Form() const { return *form_; }
    editor::MatrixEditor& Editor() { return form_->Editor(); }
    QListView* Strip() const { return strip_; }
    FrameListModel& Frames() { return *frames_; }
    QLabel* PlayState() const { return playState_; }
    // The last failure of a matrix to take a report, for a while; else empty.
    QLabel* DeviceState() const { return deviceState_; }
    // The file the work was opened from or saved to; empty for none.
    const QString& FilePath() const { return filePath_; }
    bool Playing() const { return form_->Editor().Playing(); }

    // Opens `path` at start: the matrices get its first frame once, when
    // they are known; a file that cannot be read leaves the empty
    // document, with Open's message.
    void OpenAtStart(const QString& path);
    // Reads `path` as Open... does, after asking about unsaved work; false
    // if the work stays.
    bool OpenFile(const QString& path);
    // Writes the work to `path`, which becomes its file; false, with a
    // message, if it could not, and then the old file is whole.
    bool SaveTo(const QString& path);

    // The menu bar's actions, by what they do.
    struct Actions {
        QAction *New, *Open, *Save, *SaveAs, *Import, *Export, *Quit;
        QAction *Undo, *Redo, *Copy, *Paste;
        QAction *NewFrame, *Duplicate, *Delete, *MoveEarlier, *MoveLater, *Previous, *Next, *Hold, *Play, *Loop,
            *ShowStrip;
        QAction *Shortcuts, *About;
        // The transforms, as the Edit menu lists them, of the current frame
        // and of every frame.
        std::vector<std::pair<animation::Transform, QAction*>> Current, Every;
    };
    const Actions& Action() const { return actions_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MakeMenus();
    QAction* Add(QMenu* menu, const QString& text, const QKeySequence& keys, void (EditorWindowWidget::*does)());
    void AddTransforms(QMenu* menu);

    void New();
    void Open();
    bool Save();
    bool SaveAs();
    void Import();
    void Export();
    void Copy();
    void Paste();
    void SetHold();
    void TogglePlay();
    void ShowShortcuts();
    void ShowAbout();

    // Asks Save / Discard / Cancel when the work has unsaved changes; true
    // when it may go (saved or discarded).
    bool MaySetWorkAside();
    // Reads a file of any format the core reads into `document`, telling
    // whether it was a play file; or leaves it and says why not.
    QString ReadDocument(const QString& path, animation::Document& document, bool& playFile) const;
    // Opens `path` now, with a message if it cannot be read.
    bool ReadAndOpen(const QString& path);
    // The work came from `path`: its file, if a play file (else none, and
    // Save As suggests a play file beside it).
    void TakeFileName(const QString& path, bool playFile);
    void Warn(const QString& text);
    // A picture pasted from the clipboard becomes frames, as Import takes one.
    void PastePicture(const QImage& image);

    // What the document's change shows: title, actions, strip.
    void DocumentChanged();
    void ShowCurrentInStrip();
    void UpdateTitle();
    void UpdatePlayState();
    std::vector<animation::Frame> SelectedFrames() const;

    LedsWidget* form_ = nullptr;
    FrameListModel* frames_ = nullptr;
    QListView* strip_ = nullptr;
    QLabel* playState_ = nullptr;
    QLabel* deviceState_ = nullptr;
    QTimer* deviceStateClear_ = nullptr;
    Actions actions_{};
    QString filePath_;
    QString suggestedPath_;   // where Save As starts: the file, or a play file beside a picture opened
    bool stripAsked_ = false; // shown on request with a single frame
};

} // namespace qt
