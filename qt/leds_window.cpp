#include "leds_window.h"

#include "led_button_accessible.h"
#include "leds_window_accessible.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

namespace {

constexpr QSize kClientSize{234, 234};
constexpr QPoint kFirstLed{8, 8};
constexpr QPoint kFirstField{204, 8};
constexpr QSize kPushButtonSize{49, 25};
constexpr int kPushButtonTop = 200;

QFont FormFont()
{
    // An 8-point sans serif at 96 dpi, 11 pixels high: the system's own sans
    // serif, one family, so that only one font is matched at start-up.
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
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

} // namespace

TLedsWindow::TLedsWindow(std::unique_ptr<hid::HidBackend> backend, hid::EventLoop& loop, QWidget* parent)
    : QWidget(WithFormFont(parent), Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                        Qt::WindowCloseButtonHint),
      deviceLoop_(loop)
{
    TLedButtonAccessible::Install();
    TLedsWindowAccessible::Install();
    setWindowTitle(QStringLiteral("LEDs"));
    setFixedSize(kClientSize);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    // The window's description, control by control, with its settings; the
    // form binds the handlers.
    SpeedButton1 = new TLedButton(this);
    SpeedButton1->setGeometry(QRect(kFirstLed, TLedButton::kDefaultSize));

    Edit1 = new TRowField(this);
    Edit1->setGeometry(QRect(kFirstField, TRowField::kDefaultSize));
    Edit1->setText(QStringLiteral("00"));

    const auto pushButton = [this](const QString& caption, int left) {
        auto* button = new TPushButton(caption, this);
        button->setGeometry(QRect(QPoint(left, kPushButtonTop), kPushButtonSize));
        return button;
    };
    ClearAll = pushButton(QStringLiteral("Clear All"), 8);
    SetAll = pushButton(QStringLiteral("Set All"), 75);
    Read = pushButton(QStringLiteral("Read"), 142);

    Leds = std::make_unique<TLEDs>(TLEDs::TDescription{SpeedButton1, Edit1, ClearAll, SetAll, Read},
                                   static_cast<TLedsControlFactory&>(*this),
                                   std::move(backend), deviceLoop_);

    // The focus given at start-up selects the text, as entering by Tab does.
    Edit1->setFocus();
    Edit1->selectAll();
}

TLedButtonControl* TLedsWindow::NewLedButton()
{
    auto* button = new TLedButton(SpeedButton1->parentWidget());
    button->Glyph = SpeedButton1->Glyph;
    return button;
}

TRowFieldControl* TLedsWindow::NewRowField() { return new TRowField(Edit1->parentWidget()); }

void TLedsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shownBefore_)
        return;
    shownBefore_ = true;
    CentreOnPrimaryScreen();
    // The frame is known only once the window is mapped: centre again then.
    QTimer::singleShot(0, this, &TLedsWindow::CentreOnPrimaryScreen);
}

void TLedsWindow::paintEvent(QPaintEvent*)
{
    // The window paints before its controls, which paint in the same pass,
    // and the pass ends with the frame on screen: what is released now runs
    // on the loop's next turn, after the first frame.
    deviceLoop_.Release();
}

void TLedsWindow::CentreOnPrimaryScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize frame = frameGeometry().size();
    move(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
}
