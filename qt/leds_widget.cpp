#include "qt/leds_widget.h"

#include "qt/led_button_accessible.h"
#include "qt/leds_widget_accessible.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

namespace qt {

namespace {

QFont FormFont()
{
    // An 8-point sans serif at 96 dpi, 11 pixels high: the system's own sans
    // serif, one family, so that only one font is matched at start-up.
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(editor::form_layout::kFontPixels);
    return font;
}

// The form's font is the application's rather than the window's: a line
// edit lays its text out in the application's font before it takes its
// parent's. And it is set before the window is made: a widget made before
// keeps the font it was made with for its children, so the first field
// would lay its text out in both and start-up would match two fonts.
QWidget* WithFormFont(QWidget* parent)
{
    QApplication::setFont(FormFont());
    return parent;
}

QRect Geometry(const editor::form_layout::Box& box) { return QRect(box.Left, box.Top, box.Width, box.Height); }

// A window of its own has a title bar without maximise; a part of another
// window is a plain child.
Qt::WindowFlags FormFlags(const QWidget* parent)
{
    if (parent)
        return Qt::Widget;
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
}

} // namespace

LedsWidget::LedsWidget(std::unique_ptr<device::HidBackend> backend, loops::EventLoop& loop, QWidget* parent)
    : QWidget(WithFormFont(parent), FormFlags(parent)),
      deviceLoop_(loop),
      editor_(std::move(backend), deviceLoop_, [this](const editor::PatternChange& change) { Draw(change); })
{
    LedButtonAccessible::Install();
    LedsWidgetAccessible::Install();
    setWindowTitle(QStringLiteral("LEDs"));
    setFixedSize(editor::form_layout::kClientWidth, editor::form_layout::kClientHeight);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    for (const editor::form_layout::Control& control : editor::form_layout::CreationOrder())
        Make(control);
    const std::vector<editor::form_layout::Control> tabOrder = editor::form_layout::TabOrder();
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(Widget(tabOrder[i - 1]), Widget(tabOrder[i]));
    ClearAll = PushButton(editor::form_layout::Command::ClearAll);
    SetAll = PushButton(editor::form_layout::Command::SetAll);
    Read = PushButton(editor::form_layout::Command::Read);

    // The focus given at start-up selects the text, as entering by Tab does.
    Field(0)->setFocus();
    Field(0)->selectAll();
}

LedsWidget::~LedsWidget()
{
    // The controls go with the QWidget beneath, after this: assistive
    // technology asking for the children meanwhile finds none.
    leds_ = {};
    fields_ = {};
    pushButtons_ = {};
}

QWidget* LedsWidget::Make(const editor::form_layout::Control& control)
{
    const int r = control.Row, c = control.Column;
    switch (control.Is) {
    case editor::form_layout::Control::Led: {
        auto* led = new LedButtonWidget(this);
        led->setGeometry(Geometry(editor::form_layout::Led(r, c)));
        led->setAccessibleName(QString::fromStdString(editor::form_layout::LedName(r, c)));
        // The button has toggled itself; the editor toggles the pattern,
        // and the row is drawn from it.
        connect(led, &QAbstractButton::clicked, this, [this, r, c] { editor_.ToggleLed(r, c); });
        leds_.at(std::size_t(r)).at(std::size_t(c)) = led;
        return led;
    }
    case editor::form_layout::Control::Field: {
        auto* field = new RowFieldWidget(this);
        field->setGeometry(Geometry(editor::form_layout::Field(r)));
        field->setMaxLength(editor::form_layout::kFieldMaxLength);
        field->setText(QString::fromStdString(editor_.Shown().RowText(r)));
        field->setAccessibleName(QString::fromStdString(editor::form_layout::FieldName(r)));
        field->setAccessibleDescription(QString::fromLatin1(editor::form_layout::kFieldDescription));
        // Only the user's edits (typing, paste, cut, undo): the texts the
        // editor writes raise textChanged alone.
        connect(field, &QLineEdit::textEdited, this,
                [this, r](const QString& text) { editor_.SetRowText(r, text.toStdString()); });
        fields_.at(std::size_t(r)) = field;
        return field;
    }
    case editor::form_layout::Control::PushButton: {
        const editor::form_layout::PushButton& entry = editor::form_layout::kPushButtons.at(std::size_t(c));
        auto* button = new PushButtonWidget(QString::fromLatin1(entry.Caption), this);
        button->setGeometry(Geometry(entry.Bounds));
        connect(button, &QPushButton::clicked, this, [this, does = entry.Does] { editor_.Run(does); });
        pushButtons_.at(std::size_t(c)) = button;
        return button;
    }
    }
    return nullptr;
}

PushButtonWidget* LedsWidget::PushButton(editor::form_layout::Command command) const
{
    for (std::size_t i = 0; i < editor::form_layout::kPushButtons.size(); ++i)
        if (editor::form_layout::kPushButtons[i].Does == command)
            return pushButtons_.at(i);
    return nullptr;
}

QWidget* LedsWidget::Widget(const editor::form_layout::Control& control) const
{
    switch (control.Is) {
    case editor::form_layout::Control::Led:
        return Led(control.Column, control.Row);
    case editor::form_layout::Control::Field:
        return Field(control.Row);
    case editor::form_layout::Control::PushButton:
        return pushButtons_.at(std::size_t(control.Column));
    }
    return nullptr;
}

QWidgetList LedsWidget::ReadingOrder() const
{
    QWidgetList order;
    for (const editor::form_layout::Control& control : editor::form_layout::ReadingOrder())
        if (QWidget* widget = Widget(control))
            order << widget;
    return order;
}

void LedsWidget::Draw(const editor::PatternChange& change)
{
    const editor::Pattern& shown = editor_.Shown();
    for (int r = 0; r < device::led_report::kRows; ++r) {
        if (change.Texts.test(std::size_t(r)))
            Field(r)->SetText(QString::fromStdString(shown.RowText(r)));
        if (change.Leds.test(std::size_t(r)))
            for (int c = 0; c < device::led_report::kColumns; ++c)
                Led(c, r)->SetDown(shown.Lit(r, c));
    }
}

void LedsWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shownBefore_ || !isWindow())
        return;
    shownBefore_ = true;
    CentreOnPrimaryScreen();
    // The frame is known only once the window is mapped: centre again then.
    QTimer::singleShot(0, this, &LedsWidget::CentreOnPrimaryScreen);
}

void LedsWidget::paintEvent(QPaintEvent*)
{
    // The window paints before its controls, which paint in the same pass,
    // and the pass ends with the frame on screen: what is released now runs
    // on the loop's next turn, after the first frame.
    deviceLoop_.Release();
}

void LedsWidget::CentreOnPrimaryScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize frame = frameGeometry().size();
    move(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
}

} // namespace qt
