/*
 * Builds the editor's main window around the LED form: a strip of frame pictures, the menus, a
 * status bar, and the traffic with files and the clipboard. Commands change the document through
 * Editor(), whose change notice calls DocumentChanged, and that brings the strip, the actions, the
 * title and the play state into line. New, Open and a dropped file first stop the play and ask
 * MaySetWorkAside. filePath_ is the play file Save writes to, empty while the work has none;
 * suggestedPath_ is only a name to offer in Save As.
 */
#include "qt/editor_window_widget.h"

#include "qt/whole_file.h"

#include "animation/file_format.h"
#include "animation/limits.h"
#include "animation/play_format.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <variant>

namespace qt {

namespace {

constexpr char kFileFilter[] = "LED animations (*.ledplay);;All files (*)";
// How long a matrix's failure stays in the status bar.
constexpr std::chrono::seconds kDeviceStateShown{10};

// One row of the table from which AddTransforms makes both the actions for the current frame and
// those for every frame.
struct TransformEntry {
    animation::Transform Does;
    const char* Text;
    QKeySequence Keys; // of the current frame; with Shift, of every frame
};

// The keys leave out what a row field takes for itself (arrows, Ctrl with
// a letter of its own): they work while the focus is in a field.
const std::vector<TransformEntry>& TransformEntries()
{
    static const std::vector<TransformEntry> entries = {
        {animation::Transform::Invert, "&Invert", QKeySequence(Qt::CTRL | Qt::Key_I)},
        {animation::Transform::ShiftUp, "Shift &up", QKeySequence(Qt::ALT | Qt::Key_Up)},
        {animation::Transform::ShiftDown, "Shift &down", QKeySequence(Qt::ALT | Qt::Key_Down)},
        {animation::Transform::ShiftLeft, "Shift &left", QKeySequence(Qt::ALT | Qt::Key_Left)},
        {animation::Transform::ShiftRight, "Shift &right", QKeySequence(Qt::ALT | Qt::Key_Right)},
        {animation::Transform::RotateLeft, "R&otate left", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {animation::Transform::RotateRight, "Ro&tate right", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {animation::Transform::FlipLeftRight, "&Flip left-right", QKeySequence(Qt::CTRL | Qt::Key_H)},
        {animation::Transform::FlipTopBottom, "Flip top-&bottom", QKeySequence(Qt::CTRL | Qt::Key_J)},
    };
    return entries;
}

QKeySequence WithShift(const QKeySequence& keys)
{
    return QKeySequence(keys[0].keyboardModifiers() | Qt::ShiftModifier | keys[0].key());
}

QString FileName(const QString& path) { return QFileInfo(path).fileName(); }

// The core's formats as a file dialog lists them: one filter each, by its
// title and extensions (the play format's own first), readable or writable.
struct FormatFilters {
    // The two lists run in step: the filter at index 2 belongs to the format at index 2, and
    // Chosen relies on it. Add to both or to neither.
    QStringList Filters;
    std::vector<animation::FileFormat> Formats;

    // The format of a filter the dialog had chosen, if one of these.
    std::optional<animation::FileFormat> Chosen(const QString& filter) const
    {
        // A filter that is not in the list, such as "All files (*)", has the index -1 and gives
        // nothing; the caller then picks a format of its own.
        const qsizetype at = Filters.indexOf(filter);
        return at < 0 ? std::nullopt : std::optional(Formats[std::size_t(at)]);
    }
};

FormatFilters Filters(bool writing)
{
    FormatFilters filters;
    for (const animation::FormatInfo& info : animation::Formats()) {
        if (!(writing ? info.Writable : info.Readable))
            continue;
        // A format's extensions come as one string, parted by spaces and each with its dot: ".a
        // .b" becomes "*.a *.b" between the filter's brackets.
        QStringList patterns;
        for (const QString& extension :
             QString::fromLatin1(info.Extensions.data(), qsizetype(info.Extensions.size())).split(QLatin1Char(' ')))
            patterns << QStringLiteral("*") + extension;
        filters.Filters << QStringLiteral("%1 (%2)").arg(
            QString::fromLatin1(info.Title.data(), qsizetype(info.Title.size())), patterns.join(QLatin1Char(' ')));
        filters.Formats.push_back(info.Format);
    }
    return filters;
}

// The first of the format's extensions, dot included, since callers append it straight to a name.
// Where there is only one, find gives npos and substr takes the whole string.
QString ExtensionOf(animation::FileFormat format)
{
    const std::string_view extensions = animation::Describe(format).Extensions;
    return QString::fromLatin1(extensions.substr(0, extensions.find(' ')).data(),
                               qsizetype(extensions.substr(0, extensions.find(' ')).size()));
}

// The local file a drop or a command line names, if it names one.
QString DroppedFile(const QMimeData* data)
{
    // Several files dropped at once count as none, because the window holds one document.
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return {};
    return data->urls().first().toLocalFile();
}

} // namespace

// The order of the steps matters. The form comes first, as the frame model is built on the editor
// it holds; DocumentChanged comes last, as it uses the strip, the play label and the actions that
// MakeMenus creates.
EditorWindowWidget::EditorWindowWidget(std::unique_ptr<device::HidBackend> backend, loops::EventLoop& loop,
                                       QWidget* parent)
    : QMainWindow(parent)
{
    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window is as large as the form and what is shown around it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    form_ = new LedsWidget(std::move(backend), loop, centre);
    // A window of its own on the display, inside this one: what works the
    // form from outside (xdotool, a test) finds it there, by its size.
    form_->setAttribute(Qt::WA_DontCreateNativeAncestors);
    form_->setAttribute(Qt::WA_NativeWindow);
    layout->addWidget(form_);

    frames_ = new FrameListModel(Editor(), this);
    strip_ = new QListView(centre);
    strip_->setAccessibleName(QStringLiteral("Frames"));
    strip_->setModel(frames_);
    // Each frame's picture with its number and hold beneath, in one row; the
    // view moves nothing by itself: a drop goes to the model.
    strip_->setViewMode(QListView::IconMode);
    strip_->setMovement(QListView::Static);
    strip_->setFlow(QListView::LeftToRight);
    strip_->setWrapping(false);
    strip_->setUniformItemSizes(true); // 10,000 frames are laid out from one
    strip_->setGridSize(QSize(FrameListModel::kThumbnailPixels + 28, FrameListModel::kThumbnailPixels + 32));
    strip_->setIconSize(QSize(FrameListModel::kThumbnailPixels, FrameListModel::kThumbnailPixels));
    strip_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    strip_->setDragDropMode(QAbstractItemView::DragDrop);
    strip_->setDefaultDropAction(Qt::MoveAction);
    strip_->setDropIndicatorShown(true);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setFixedSize(editor::form_layout::kClientWidth, FrameListModel::kThumbnailPixels + 56);
    // A click chooses a frame without taking the focus from the row field being edited; the strip
    // itself is reached with Tab.
    strip_->setFocusPolicy(Qt::TabFocus);
    // DocumentChanged shows it once there are two frames or the user asks for it.
    strip_->hide();
    layout->addWidget(strip_);
    // Follows clicks and not changes of the selection: ShowCurrentInStrip sets the selection
    // itself, and that would come back here as another GoToFrame.
    connect(strip_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { Editor().GoToFrame(std::size_t(index.row())); });
    setCentralWidget(centre);

    playState_ = new QLabel(this);
    statusBar()->addWidget(playState_);
    statusBar()->setSizeGripEnabled(false);

    MakeMenus();
    Editor().OnDocumentChange([this] { DocumentChanged(); });
    // A matrix's failure shows beside the play state for a while.
    deviceState_ = new QLabel(this);
    statusBar()->addPermanentWidget(deviceState_);
    deviceStateClear_ = new QTimer(this);
    deviceStateClear_->setSingleShot(true);
    deviceStateClear_->setInterval(kDeviceStateShown);
    connect(deviceStateClear_, &QTimer::timeout, this, [this] {
        deviceState_->clear();
        deviceState_->setAccessibleName({});
    });
    Editor().OnWriteFailure([this](const std::string& message) {
        deviceState_->setText(QString::fromStdString(message));
        deviceState_->setAccessibleName(deviceState_->text());
        // Starting a running timer begins its time anew, so a second failure after 8 seconds is
        // still shown for the full 10.
        deviceStateClear_->start();
    });
    // The fields are filtered so that eventFilter can leave the document's keys to the menu.
    for (int r = 0; r < device::led_report::kRows; ++r)
        form_->Field(r)->installEventFilter(this);
    setAcceptDrops(true);
    // No change has been announced yet, so the window is brought into line with the document once
    // by hand.
    DocumentChanged();
}

// The form, and the editor with it, is a child widget that Qt destroys only after this body has
// run. The callbacks capture `this`, so they are taken out here, before an editor that is still
// alive could call into a window that is half gone.
EditorWindowWidget::~EditorWindowWidget()
{
    Editor().Stop();
    Editor().OnDocumentChange({});
    Editor().OnWriteFailure({});
}

// Makes a menu action with its keys. `does` may be null, and the caller then connects the action
// itself. That is needed for Save and SaveAs, which return bool and so do not fit the pointer's
// type, and for calls that go to the editor.
QAction* EditorWindowWidget::Add(QMenu* menu, const QString& text, const QKeySequence& keys,
                                 void (EditorWindowWidget::*does)())
{
    QAction* action = menu->addAction(text);
    action->setShortcut(keys);
    if (does)
        connect(action, &QAction::triggered, this, does);
    return action;
}

void EditorWindowWidget::MakeMenus()
{
    Actions& a = actions_;
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    a.New = Add(file, QStringLiteral("&New"), QKeySequence::New, &EditorWindowWidget::New);
    a.Open = Add(file, QStringLiteral("&Open..."), QKeySequence::Open, &EditorWindowWidget::Open);
    a.Save = Add(file, QStringLiteral("&Save"), QKeySequence::Save, nullptr);
    connect(a.Save, &QAction::triggered, this, [this] { Save(); });
    // Qt has Save As only on some desktops: elsewhere it gets theirs.
    const QKeySequence saveAs = QKeySequence(QKeySequence::SaveAs).isEmpty()
                                    ? QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)
                                    : QKeySequence(QKeySequence::SaveAs);
    a.SaveAs = Add(file, QStringLiteral("Save &As..."), saveAs, nullptr);
    connect(a.SaveAs, &QAction::triggered, this, [this] { SaveAs(); });
    file->addSeparator();
    a.Import = Add(file, QStringLiteral("&Import picture..."), {}, &EditorWindowWidget::Import);
    a.Export = Add(file, QStringLiteral("&Export..."), QKeySequence(Qt::CTRL | Qt::Key_E), &EditorWindowWidget::Export);
    file->addSeparator();
    a.Quit = Add(file, QStringLiteral("&Quit"), QKeySequence::Quit, nullptr);
    connect(a.Quit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    a.Undo = Add(edit, QStringLiteral("&Undo"), QKeySequence::Undo, nullptr);
    connect(a.Undo, &QAction::triggered, this, [this] { Editor().Undo(); });
    a.Redo = Add(edit, QStringLiteral("&Redo"), QKeySequence::Redo, nullptr);
    connect(a.Redo, &QAction::triggered, this, [this] { Editor().Redo(); });
    edit->addSeparator();
    a.Copy = Add(edit, QStringLiteral("&Copy"), QKeySequence::Copy, &EditorWindowWidget::Copy);
    a.Paste = Add(edit, QStringLiteral("&Paste"), QKeySequence::Paste, &EditorWindowWidget::Paste);
    edit->addSeparator();
    AddTransforms(edit);

    QMenu* frames = menuBar()->addMenu(QStringLiteral("F&rames"));
    // Ties an action to a member of the editor, given by pointer, and hands the action back so
    // that the call can wrap Add. `does` is copied into the inner lambda, which lives on after
    // MakeMenus has returned.
    const auto frameEdit = [this](QAction* action, void (editor::MatrixEditor::*does)()) {
        connect(action, &QAction::triggered, this, [this, does] { (Editor().*does)(); });
        return action;
    };
    a.NewFrame =
        frameEdit(Add(frames, QStringLiteral("&New frame"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), nullptr),
                  &editor::MatrixEditor::InsertFrame);
    a.Duplicate = frameEdit(Add(frames, QStringLiteral("&Duplicate"), QKeySequence(Qt::CTRL | Qt::Key_D), nullptr),
                            &editor::MatrixEditor::DuplicateFrame);
    a.Delete = frameEdit(Add(frames, QStringLiteral("De&lete"), QKeySequence(Qt::ALT | Qt::Key_Delete), nullptr),
                         &editor::MatrixEditor::DeleteFrame);
    a.MoveEarlier = frameEdit(Add(frames, QStringLiteral("Move &earlier"),
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageUp), nullptr),
                              &editor::MatrixEditor::MoveFrameEarlier);
    a.MoveLater = frameEdit(Add(frames, QStringLiteral("Move la&ter"),
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageDown), nullptr),
                            &editor::MatrixEditor::MoveFrameLater);
    frames->addSeparator();
    a.Previous = Add(frames, QStringLiteral("&Previous"), QKeySequence(Qt::CTRL | Qt::Key_PageUp), nullptr);
    // At frame 0 one less would wrap round to a huge std::size_t. The test holds even if the
    // action were triggered while it should be greyed out.
    connect(a.Previous, &QAction::triggered, this, [this] {
        if (Editor().Document().Current() > 0)
            Editor().GoToFrame(Editor().Document().Current() - 1);
    });
    a.Next = Add(frames, QStringLiteral("Ne&xt"), QKeySequence(Qt::CTRL | Qt::Key_PageDown), nullptr);
    // There is no bound here: DocumentChanged disables the action on the last frame, and a
    // disabled action is not triggered.
    connect(a.Next, &QAction::triggered, this, [this] { Editor().GoToFrame(Editor().Document().Current() + 1); });
    a.Hold =
        Add(frames, QStringLiteral("&Hold time..."), QKeySequence(Qt::CTRL | Qt::Key_T), &EditorWindowWidget::SetHold);
    frames->addSeparator();
    a.Play = Add(frames, QStringLiteral("Pl&ay"), QKeySequence(Qt::Key_F5), &EditorWindowWidget::TogglePlay);
    a.Loop = Add(frames, QStringLiteral("L&oop"), {}, nullptr);
    a.Loop->setCheckable(true);
    // Passed on at each toggle, and read again by TogglePlay when a play starts.
    connect(a.Loop, &QAction::toggled, this, [this](bool on) { Editor().SetRepeat(on); });
    a.ShowStrip = Add(frames, QStringLiteral("&Show frames"), {}, nullptr);
    a.ShowStrip->setCheckable(true);
    // stripAsked_ holds what the user wants, apart from what the box shows: with several frames
    // the strip is there whatever was asked.
    connect(a.ShowStrip, &QAction::toggled, this, [this](bool on) {
        stripAsked_ = on;
        DocumentChanged();
    });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    a.Shortcuts = Add(help, QStringLiteral("&Keyboard shortcuts"), QKeySequence::HelpContents,
                      &EditorWindowWidget::ShowShortcuts);
    a.About = Add(help, QStringLiteral("&About LEDs"), {}, &EditorWindowWidget::ShowAbout);
}

// Goes through the table twice: first for the current frame, straight into the given menu, then
// for every frame, into a submenu and with Shift added to the keys. Both sets of actions are kept
// with their transform in actions_.
void EditorWindowWidget::AddTransforms(QMenu* menu)
{
    for (const animation::Scope scope : {animation::Scope::CurrentFrame, animation::Scope::EveryFrame}) {
        const bool every = scope == animation::Scope::EveryFrame;
        QMenu* into = every ? menu->addMenu(QStringLiteral("On e&very frame")) : menu;
        for (const TransformEntry& entry : TransformEntries()) {
            QAction* action =
                Add(into, QString::fromLatin1(entry.Text), every ? WithShift(entry.Keys) : entry.Keys, nullptr);
            connect(action, &QAction::triggered, this,
                    [this, does = entry.Does, scope] { Editor().Transform(does, scope); });
            (every ? actions_.Every : actions_.Current).emplace_back(entry.Does, action);
        }
    }
}

bool EditorWindowWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A row field takes Undo and Redo for its own text, and Copy and Paste
    // with nothing selected: here those are the document's, so the field
    // leaves the keys to the menu bar's actions.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* field = qobject_cast<QLineEdit*>(watched);
        // Ctrl+C with text selected in the field is left to the field, which copies the text; with
        // nothing selected it counts as the document's, and the menu's Copy takes the frames.
        const bool document = key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
                              ((key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste)) && field &&
                               !field->hasSelectedText());
        if (document) {
            // Qt sends this event before it looks for a shortcut, and a widget that accepts it
            // keeps the key. Returning true keeps the event from the field, which would accept it;
            // being ignored, it lets Qt go on to the menu's action.
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Derives everything the window shows from the document, so it can be called at any time once the
// constructor has made the widgets. The model is told first, because ShowCurrentInStrip asks it
// for the index of the current frame.
void EditorWindowWidget::DocumentChanged()
{
    const animation::Document& document = Editor().Document();
    frames_->DocumentChanged();
    const std::size_t count = document.Count(), current = document.Current();
    const bool several = count > 1;
    strip_->setVisible(several || stripAsked_);
    if (actions_.ShowStrip) {
        // Without the blocker, setChecked would send toggled, whose handler sets stripAsked_ and
        // calls this method again. A strip shown only because there were two frames would then
        // count as asked for, and stay after one of them is deleted.
        const QSignalBlocker quiet(actions_.ShowStrip);
        actions_.ShowStrip->setChecked(strip_->isVisible());
        actions_.ShowStrip->setEnabled(!several);
    }
    ShowCurrentInStrip();
    actions_.Undo->setEnabled(document.CanUndo());
    actions_.Redo->setEnabled(document.CanRedo());
    // With three frames and the last one current, 2 > 0 leaves Previous on, while 3 < 3 turns Next
    // off. The two moves follow the same tests.
    actions_.Previous->setEnabled(current > 0);
    actions_.Next->setEnabled(current + 1 < count);
    actions_.MoveEarlier->setEnabled(current > 0);
    actions_.MoveLater->setEnabled(current + 1 < count);
    UpdateTitle();
    UpdatePlayState();
}

void EditorWindowWidget::ShowCurrentInStrip()
{
    const QModelIndex current = frames_->index(int(Editor().Document().Current()));
    QItemSelectionModel* selection = strip_->selectionModel();
    // If the current frame is already the selection's current one and selected, the selection
    // stays as it is, so several frames chosen for Copy or Export outlast an edit. Otherwise the
    // selection shrinks to the current frame.
    if (selection->currentIndex() != current || !selection->isSelected(current))
        selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    strip_->scrollTo(current);
}

void EditorWindowWidget::UpdateTitle()
{
    // "[*]" is where Qt shows the modified marker.
    setWindowTitle(filePath_.isEmpty() ? QStringLiteral("LEDs[*]")
                                       : QStringLiteral("%1[*] - LEDs").arg(FileName(filePath_)));
    // Comes after the title is set, as Qt wants the marker's place to be in the title by then.
    setWindowModified(Editor().Document().Modified());
}

void EditorWindowWidget::UpdatePlayState()
{
    const animation::Document& document = Editor().Document();
    // Frames are counted from 0 in the document and from 1 for the reader: index 0 of 5 reads
    // "frame 1 of 5".
    const QString where = QStringLiteral("frame %1 of %2").arg(document.Current() + 1).arg(document.Count());
    const bool playing = Editor().Playing();
    playState_->setText(playing ? QStringLiteral("Playing, %1").arg(where) : QStringLiteral("Stopped, %1").arg(where));
    playState_->setAccessibleName(playState_->text());
    // One action serves for both: only its text changes here, and TogglePlay asks the editor which
    // of the two is meant.
    actions_.Play->setText(playing ? QStringLiteral("St&op") : QStringLiteral("Pl&ay"));
}

void EditorWindowWidget::TogglePlay()
{
    if (Editor().Playing())
        Editor().Stop();
    else
        Editor().Play(actions_.Loop->isChecked());
    UpdatePlayState(); // the play runs only once its first frame is shown
}

// Tells whether the present document may be replaced or dropped: it is unchanged, or was saved
// just now, or the user gives it up. On false the caller must go no further and leave the work as
// it is.
bool EditorWindowWidget::MaySetWorkAside()
{
    if (!Editor().Document().Modified())
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("LEDs"),
                    filePath_.isEmpty() ? QStringLiteral("The work has changes that are not saved.")
                                        : QStringLiteral("%1 has changes that are not saved.").arg(FileName(filePath_)),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setInformativeText(QStringLiteral("Save them first?"));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        // A Save As that is cancelled or a write that fails gives false, and so counts as Cancel:
        // the unsaved work stays.
        return Save();
    case QMessageBox::Discard:
        return true;
    // Cancel, and the box closed by Escape or its close button, end here.
    default:
        return false;
    }
}

// Modal: it returns once the box is closed, though events are still handled in the meantime. That
// is why callers inside a drop or the start put it off with a timer.
void EditorWindowWidget::Warn(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("LEDs"), text, QMessageBox::Ok, this);
    box.exec();
}

// Returns why the file could not be read, or an empty string on success. `document` is replaced
// only on success; `playFile` is set as soon as the format is known, so it may have changed even
// when the reading then fails. Nothing of the window is touched, and the caller decides how to
// show the reason.
QString EditorWindowWidget::ReadDocument(const QString& path, animation::Document& document, bool& playFile) const
{
    const FileBytes file = ReadWholeFile(path, animation::kMaxFileBytes);
    if (!file.Error.isEmpty())
        return QStringLiteral("%1 could not be opened: %2.").arg(FileName(path), file.Error);
    // Only a view into file.Bytes, which has to stay alive and unchanged for as long as it is
    // used.
    const auto bytes =
        std::span(reinterpret_cast<const std::uint8_t*>(file.Bytes.constData()), std::size_t(file.Bytes.size()));
    // A picture or another editor's file by what its bytes show (or, where
    // they do not, by its name); the play format with its lines otherwise.
    const animation::FileFormat format = animation::ChooseFormat(bytes, QFile::encodeName(path).toStdString());
    playFile = format == animation::FileFormat::Play;
    if (!playFile) {
        auto read = animation::ReadAnimation(format, bytes, animation::PictureOptions{});
        // The result holds either a string, which is the reason for the failure, or the frames;
        // once the string is ruled out, the std::get below cannot throw.
        if (const auto* why = std::get_if<std::string>(&read))
            return QStringLiteral("%1 could not be opened: %2.").arg(FileName(path), QString::fromStdString(*why));
        document = animation::Document(std::move(std::get<std::vector<animation::Frame>>(read)));
        return {};
    }
    auto parsed = animation::ParseFrames(std::string_view(file.Bytes.constData(), std::size_t(file.Bytes.size())));
    if (const auto* error = std::get_if<animation::FrameError>(&parsed))
        return QStringLiteral("%1 is no animation LEDs can read: %2.")
            .arg(FileName(path), QString::fromStdString(animation::Describe(*error)));
    document = animation::Document(std::move(std::get<std::vector<animation::Frame>>(parsed)));
    return {};
}

void EditorWindowWidget::TakeFileName(const QString& path, bool playFile)
{
    // Only a play file is saved over: the frames of a picture or of another
    // editor's file are saved as a play file beside it, once named.
    const QFileInfo info(path);
    // The picture /pics/cat.v2.png leaves filePath_ empty and suggests /pics/cat.v2 with the play
    // format's extension: completeBaseName cuts only the last suffix. Save then finds no file and
    // goes to Save As, which offers that name.
    filePath_ = playFile ? info.absoluteFilePath() : QString();
    suggestedPath_ =
        playFile ? filePath_
                 : info.absoluteDir().filePath(info.completeBaseName() + ExtensionOf(animation::FileFormat::Play));
    UpdateTitle();
}

void EditorWindowWidget::OpenAtStart(const QString& path)
{
    // Shared because it has to outlive this function: the callback below takes the document out
    // once the devices have started.
    auto document = std::make_shared<animation::Document>();
    bool playFile = true;
    if (const QString why = ReadDocument(path, *document, playFile); !why.isEmpty()) {
        // Said once the window is there; the work is the empty document.
        QTimer::singleShot(0, this, [this, why] { Warn(why); });
        return;
    }
    TakeFileName(path, playFile);
    // Opened once the device list has started, so that the matrices get
    // the first frame.
    form_->AfterDevicesStart([this, document] { Editor().Open(std::move(*document)); });
}

bool EditorWindowWidget::OpenFile(const QString& path)
{
    // The play stops before the question is asked, and stays stopped if the answer is Cancel.
    Editor().Stop();
    if (!MaySetWorkAside())
        return false;
    return ReadAndOpen(path);
}

// The caller has already settled any unsaved work. The file is read into a document of its own and
// handed over only when it is whole, so one that cannot be read leaves the present work and its
// name untouched.
bool EditorWindowWidget::ReadAndOpen(const QString& path)
{
    animation::Document document;
    bool playFile = true;
    if (const QString why = ReadDocument(path, document, playFile); !why.isEmpty()) {
        Warn(why);
        return false;
    }
    Editor().Open(std::move(document));
    // Comes after Open, because the title it sets also shows whether the document, by now the new
    // one, is modified.
    TakeFileName(path, playFile);
    return true;
}

void EditorWindowWidget::New()
{
    Editor().Stop();
    if (!MaySetWorkAside())
        return;
    // Cleared before Open, so that the title made on the document's change no longer carries the
    // old name.
    filePath_.clear();
    suggestedPath_.clear();
    Editor().Open(animation::Document());
}

void EditorWindowWidget::Open()
{
    Editor().Stop();
    if (!MaySetWorkAside())
        return;
    const FormatFilters filters = Filters(false);
    // The filter in use is not asked back, as it is in Import: ReadDocument goes by the bytes and
    // the name alone.
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QFileInfo(filePath_).path(),
                                     filters.Filters.join(QStringLiteral(";;")) + QStringLiteral(";;All files (*)"));
    if (path.isEmpty())
        return;
    ReadAndOpen(path);
}

// Writes the play format, whatever extension the path has. filePath_ and the saved mark change
// only after the write has succeeded: when it fails, the next Save still goes to the former file,
// and the document still counts as modified if it was.
bool EditorWindowWidget::SaveTo(const QString& path)
{
    const std::string text = animation::WriteFrames(Editor().Document().Frames());
    const QString why = SaveWholeFile(path, QByteArray(text.data(), qsizetype(text.size())));
    if (!why.isEmpty()) {
        Warn(QStringLiteral("%1 could not be saved: %2. The file is as it was; the work is still here.")
                 .arg(FileName(path), why));
        return false;
    }
    filePath_ = QFileInfo(path).absoluteFilePath();
    Editor().MarkSaved();
    UpdateTitle();
    return true;
}

bool EditorWindowWidget::Save()
{
    // New work, and work that came from a picture, has no play file yet and must be given a name.
    if (filePath_.isEmpty())
        return SaveAs();
    return SaveTo(filePath_);
}

bool EditorWindowWidget::SaveAs()
{
    // Offers the work's own file, else the name beside the picture it came from, else a plain
    // default.
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save As"),
                                                !filePath_.isEmpty()        ? filePath_
                                                : !suggestedPath_.isEmpty() ? suggestedPath_
                                                                            : QStringLiteral("animation.ledplay"),
                                                QString::fromLatin1(kFileFilter));
    // An empty path means that the dialog was cancelled. The false goes back through Save to
    // MaySetWorkAside, which then keeps the work.
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += ExtensionOf(animation::FileFormat::Play);
    return SaveTo(path);
}

// Adds to the work and does not replace it: the frames go in through PasteFrames, so there is no
// question about unsaved changes, and filePath_ stays as it is.
void EditorWindowWidget::Import()
{
    Editor().Stop();
    const FormatFilters filters = Filters(false);
    QString chosen;
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Import"), QFileInfo(filePath_).path(),
                                     filters.Filters.join(QStringLiteral(";;")) + QStringLiteral(";;All files (*)"),
                                     &chosen);
    if (path.isEmpty())
        return;
    const FileBytes file = ReadWholeFile(path, animation::kMaxFileBytes);
    if (!file.Error.isEmpty()) {
        Warn(QStringLiteral("%1 could not be imported: %2.").arg(FileName(path), file.Error));
        return;
    }
    const auto bytes =
        std::span(reinterpret_cast<const std::uint8_t*>(file.Bytes.constData()), std::size_t(file.Bytes.size()));
    // The core's rule: what the bytes show, else what the name says, else
    // the dialog's filter.
    const animation::FileFormat format =
        animation::ChooseFormat(bytes, QFile::encodeName(path).toStdString(), std::nullopt,
                                filters.Chosen(chosen).value_or(animation::FileFormat::Play));
    auto read = animation::ReadAnimation(format, bytes, animation::PictureOptions{});
    if (const auto* why = std::get_if<std::string>(&read)) {
        Warn(QStringLiteral("%1 could not be imported: %2.").arg(FileName(path), QString::fromStdString(*why)));
        return;
    }
    auto& frames = std::get<std::vector<animation::Frame>>(read);
    // A file can be read without an error and still hold nothing; PasteFrames is not called with
    // an empty list.
    if (frames.empty()) {
        Warn(QStringLiteral("%1 holds no frame.").arg(FileName(path)));
        return;
    }
    Editor().PasteFrames(std::move(frames));
}

void EditorWindowWidget::Export()
{
    // The frames chosen in the strip, or the current one, in any format the
    // core writes.
    const FormatFilters filters = Filters(true);
    // The first writable format is preselected. first() needs a list that is not empty, so the
    // core must have at least one format it can write.
    QString chosen = filters.Filters.first();
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export"), QFileInfo(filePath_).path(),
                                                filters.Filters.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty())
        return;
    // The name's extension, where it is a format written; else the filter.
    std::optional<animation::FileFormat> chosenFormat = animation::FormatOfName(QFile::encodeName(path).toStdString());
    // A name whose extension belongs to no writable format goes by the filter, and keeps its
    // extension as typed.
    if (!chosenFormat || !animation::Describe(*chosenFormat).Writable)
        chosenFormat = filters.Chosen(chosen);
    const animation::FileFormat format = chosenFormat.value_or(animation::FileFormat::Play);
    if (QFileInfo(path).suffix().isEmpty())
        path += ExtensionOf(format);
    auto written = animation::WriteAnimation(format, SelectedFrames(), animation::WriteOptions{});
    if (const auto* why = std::get_if<std::string>(&written)) {
        Warn(QStringLiteral("%1 could not be written: %2.").arg(FileName(path), QString::fromStdString(*why)));
        return;
    }
    const auto& bytes = std::get<std::vector<std::uint8_t>>(written);
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    // An export is a copy on the side: neither filePath_ nor the saved mark changes, even when it
    // is in the play format.
    if (const QString why = SaveWholeFile(path, data); !why.isEmpty())
        Warn(QStringLiteral("%1 could not be written: %2.").arg(FileName(path), why));
}

// The list returned is never empty, which Copy and Export rely on: with the strip hidden, or
// nothing chosen in it, it holds the current frame.
std::vector<animation::Frame> EditorWindowWidget::SelectedFrames() const
{
    const animation::Document& document = form_->Editor().Document();
    std::vector<animation::Frame> frames;
    if (strip_->isVisible()) {
        QModelIndexList rows = strip_->selectionModel()->selectedIndexes();
        // The selection comes in no promised order: frames chosen as 5, 2, 3 are put back into the
        // document's order as 2, 3, 5.
        std::sort(rows.begin(), rows.end(),
                  [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        // Rows beyond the document's end are passed over, so the index into Frames() stays in
        // range.
        for (const QModelIndex& row : rows)
            if (std::size_t(row.row()) < document.Count())
                frames.push_back(document.Frames()[std::size_t(row.row())]);
    }
    if (frames.empty())
        frames.push_back(document.CurrentFrame());
    return frames;
}

void EditorWindowWidget::Copy()
{
    // The menu item can be clicked while text is selected in a row field, and that text is then
    // what is copied. eventFilter makes the same distinction for the keys.
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget()); field && field->hasSelectedText()) {
        field->copy();
        return;
    }
    // Frames travel as text in the play format, the form that Paste reads back with ParseFrames.
    const std::string text = animation::WriteFrames(SelectedFrames());
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

void EditorWindowWidget::Paste()
{
    // Selected text in the focused field is replaced by the clipboard's text; in any other case
    // the clipboard is read as whole frames.
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget()); field && field->hasSelectedText()) {
        Editor().Stop();
        field->paste(); // as typed: the field's own edit
        return;
    }
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Where the clipboard offers both a picture and text, the text wins, as copied frames are
    // text.
    if (data && data->hasImage() && !data->hasText()) {
        PastePicture(qvariant_cast<QImage>(data->imageData()));
        return;
    }
    // Kept in a variable because the string_view handed to ParseFrames points into it.
    const QByteArray text = QApplication::clipboard()->text().toUtf8();
    auto parsed = animation::ParseFrames(std::string_view(text.constData(), std::size_t(text.size())));
    if (const auto* error = std::get_if<animation::FrameError>(&parsed)) {
        Warn(QStringLiteral("The clipboard holds no frame LEDs can take: %1.")
                 .arg(QString::fromStdString(animation::Describe(*error))));
        return;
    }
    auto& frames = std::get<std::vector<animation::Frame>>(parsed);
    if (frames.empty()) {
        Warn(QStringLiteral("The clipboard holds no frame LEDs can take."));
        return;
    }
    Editor().PasteFrames(std::move(frames));
}

void EditorWindowWidget::PastePicture(const QImage& image)
{
    // As a PNG, through the core's picture rules: a strip is its frames,
    // anything else is fitted to the matrix.
    QByteArray png;
    // Writes into png, which is declared first and so outlives it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // qvariant_cast gives a null image when the clipboard's data cannot be turned into one; it is
    // turned away here before anything is saved.
    if (image.isNull() || !image.save(&buffer, "PNG")) {
        Warn(QStringLiteral("The clipboard's picture could not be taken."));
        return;
    }
    animation::PictureOptions options;
    // Set only for the clipboard: Import and ReadDocument pass the options with their defaults.
    options.Fit = true;
    auto read = animation::ReadAnimation(
        animation::FileFormat::Png,
        std::span(reinterpret_cast<const std::uint8_t*>(png.constData()), std::size_t(png.size())), options);
    if (const auto* why = std::get_if<std::string>(&read)) {
        Warn(QStringLiteral("The clipboard's picture could not be taken: %1.").arg(QString::fromStdString(*why)));
        return;
    }
    Editor().PasteFrames(std::move(std::get<std::vector<animation::Frame>>(read)));
}

void EditorWindowWidget::SetHold()
{
    // Stopped first, so that a play does not move on from the frame named in the question while
    // the dialog is open.
    Editor().Stop();
    const animation::Frame& frame = Editor().Document().CurrentFrame();
    bool ok = false;
    // The dialog keeps the answer between 0 and kMaxHold. The 10 is the step of its arrows only:
    // 15 can still be typed.
    const int ms =
        QInputDialog::getInt(this, QStringLiteral("Hold time"),
                             QStringLiteral("How long frame %1 stays, in milliseconds (0: as the play says, %2 ms):")
                                 .arg(Editor().Document().Current() + 1)
                                 .arg(qlonglong(animation::kDefaultHold.count())),
                             frame.Hold ? int(frame.Hold->count()) : 0, 0, int(animation::kMaxHold.count()), 10, &ok);
    if (!ok)
        return;
    // 0 stands for no hold of the frame's own, both ways: a frame without one is offered as 0, and
    // the answer 0 goes back as nullopt. An answer of 250 sets a hold of 250 ms.
    Editor().SetHold(ms == 0 ? std::nullopt : std::optional<std::chrono::milliseconds>(ms));
}

// The table is read from the menus themselves, so an action added there with a key appears here
// without further work.
void EditorWindowWidget::ShowShortcuts()
{
    QString text = QStringLiteral("<table>");
    for (QAction* menu : menuBar()->actions()) {
        // A lambda cannot name itself, so it is handed itself as `self` in order to go down into
        // submenus. The submenu's title becomes the prefix, as in "On every frame: Invert", which
        // tells its entries from those of the same name in the menu above.
        const auto add = [&](const auto& self, QMenu* items, const QString& prefix) -> void {
            for (QAction* action : items->actions()) {
                if (action->menu()) {
                    self(self, action->menu(), action->text().remove(QLatin1Char('&')) + QStringLiteral(": "));
                    continue;
                }
                // An action without a key has nothing to show in this table and is left out.
                if (action->shortcut().isEmpty())
                    continue;
                text += QStringLiteral("<tr><td>%1%2</td><td>%3</td></tr>")
                            .arg(prefix, action->text().remove(QLatin1Char('&')),
                                 action->shortcut().toString(QKeySequence::NativeText).toHtmlEscaped());
            }
        };
        add(add, menu->menu(), QString());
    }
    text += QStringLiteral("</table>");
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Keyboard shortcuts"), text, QMessageBox::Close, this);
    box.setTextFormat(Qt::RichText);
    box.exec();
}

void EditorWindowWidget::ShowAbout()
{
    QMessageBox::about(this, QStringLiteral("About LEDs"),
                       QStringLiteral("LEDs %1\n\nThe editor of 8x8 USB LED matrices: draw, animate and save, and "
                                      "see it on every attached matrix as you go.")
                           .arg(QStringLiteral(LEDS_VERSION)));
}

// Quit comes here as well, through QWidget::close. Ignoring the event keeps the window open, with
// the work in it.
void EditorWindowWidget::closeEvent(QCloseEvent* event)
{
    Editor().Stop();
    if (!MaySetWorkAside()) {
        event->ignore();
        return;
    }
    event->accept();
}

void EditorWindowWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends the later drop only if the enter was accepted. Whether the file can be read is
    // found out after the drop, in ReadDocument.
    if (!DroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void EditorWindowWidget::dropEvent(QDropEvent* event)
{
    // Copied out now, because the event and its data are gone by the time the timer's call runs.
    const QString path = DroppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened once the drop is over: the question and messages are modal.
    QTimer::singleShot(0, this, [this, path] { OpenFile(path); });
}

} // namespace qt
