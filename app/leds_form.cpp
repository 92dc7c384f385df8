/*
 * Builds the window and lays out its 8 x 8 grid. The constructor makes the first LED, the first
 * row field, the push buttons and the device controller, then calls FormCreate(), which uses that
 * LED and field as patterns for the rest, copying positions, glyph and handlers. So both must be
 * fully set up, handlers included, before FormCreate() runs. When first shown, the window centres
 * itself on the primary screen.
 */
#include "leds_form.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {

// The grid ends at x = 8 + 8 * 23 = 192 and y = 8 + 8 * 22 = 184, so the fields at 204 and the
// push buttons at 200 clear it; another LED size would shift these limits.
constexpr QSize kClientSize{234, 234};
constexpr QPoint kFirstLed{8, 8};
constexpr QPoint kFirstField{204, 8};
constexpr QSize kPushButtonSize{49, 25};
constexpr int kPushButtonTop = 200;

QFont FormFont()
{
    // An 8-point sans serif at 96 dpi, 11 pixels high; Qt substitutes what
    // the system has.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    // 8 points are 8 * 96 / 72 = 10.7 pixels. A size in pixels ignores the screen's dpi, which
    // suits the fixed layout.
    font.setPixelSize(11);
    return font;
}

} // namespace

TLEDs::TLEDs(std::unique_ptr<hid::HidBackend> backend, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("LEDs"));
    setFixedSize(kClientSize);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setFont(FormFont());

    // The window's description, control by control; each handler is bound
    // after the control's settings.
    SpeedButton1 = new TLedButton(this);
    SpeedButton1->setGeometry(QRect(kFirstLed, TLedButton::kDefaultSize));
    SpeedButton1->GroupIndex = 1;
    SpeedButton1->OnClick = [this](TLedButton* Sender) { SpeedButton1Click(Sender); };

    Edit1 = new TRowField(this);
    Edit1->setGeometry(QRect(kFirstField, TRowField::kDefaultSize));
    // Set while OnChange is still empty, so this first text doesn't run Edit1Change() before the
    // arrays are filled.
    Edit1->setText(QStringLiteral("00"));
    Edit1->OnChange = [this](TRowField* Sender) { Edit1Change(Sender); };

    const auto pushButton = [this](const QString& caption, int left, void (TLEDs::*handler)(QObject*)) {
        auto* button = new TPushButton(caption, this);
        button->setGeometry(QRect(QPoint(left, kPushButtonTop), kPushButtonSize));
        connect(button, &QPushButton::clicked, this, [this, button, handler] { (this->*handler)(button); });
        return button;
    };
    ClearAll = pushButton(QStringLiteral("Clear All"), 8, &TLEDs::ClearAllClick);
    SetAll = pushButton(QStringLiteral("Set All"), 75, &TLEDs::SetAllClick);
    Read = pushButton(QStringLiteral("Read"), 142, &TLEDs::ReadClick);

    JvHidDeviceController1 = new hid::THidDeviceController(std::move(backend), this);

    FormCreate(this);

    // The focus given at start-up selects the text, as entering by Tab does.
    Edit1->setFocus();
    Edit1->selectAll();
}

void TLEDs::FormCreate(QObject*)
{
    Buttons[0][0] = SpeedButton1;
    Edits[0] = Edit1;
    // One index serves as the column of a top-row LED and as the row of a field, which works only
    // while kColumns equals kRows.
    for (int c = 1; c < led_report::kColumns; ++c) {
        TLedButton* led = new TLedButton(SpeedButton1->parentWidget());
        Buttons[c][0] = led;
        led->move(SpeedButton1->x() + c * SpeedButton1->width(), SpeedButton1->y());
        led->Glyph = SpeedButton1->Glyph;
        led->AllowAllUp = true;
        led->GroupIndex = c + 1;
        led->Tag = c;
        led->OnClick = SpeedButton1->OnClick;

        TRowField* field = new TRowField(Edit1->parentWidget());
        Edits[c] = field;
        field->setGeometry(Edit1->x(), Edits[c - 1]->y() + SpeedButton1->height(), Edit1->width(),
                           TRowField::kDefaultSize.height());
        field->setMaxLength(Edit1->maxLength());
        field->setText(QStringLiteral("00"));
        field->Tag = c;
        // Without this, Tab would reach the push buttons, created earlier, before these fields.
        QWidget::setTabOrder(Edits[c - 1], field);
        field->OnChange = Edit1->OnChange;
    }
    for (int r = 1; r < led_report::kRows; ++r) {
        for (int c = 0; c < led_report::kColumns; ++c) {
            TLedButton* led = new TLedButton(SpeedButton1->parentWidget());
            Buttons[c][r] = led;
            led->move(Buttons[c][r - 1]->x(), Buttons[c][r - 1]->y() + SpeedButton1->height());
            led->Glyph = SpeedButton1->Glyph;
            led->AllowAllUp = true;
            // Top-row groups are 1 to 8 and these are 18 to 73, so no two LEDs share one. Tag
            // counts row by row up to 63.
            led->GroupIndex = r * 8 + c + 10;
            led->Tag = r * 8 + c;
            led->OnClick = SpeedButton1->OnClick;
        }
    }
    // Named for people, counting from 1.
    for (int r = 0; r < led_report::kRows; ++r) {
        for (int c = 0; c < led_report::kColumns; ++c)
            Buttons[c][r]->setAccessibleName(QStringLiteral("Row %1, column %2").arg(r + 1).arg(c + 1));
        Edits[r]->setAccessibleName(QStringLiteral("Row %1 value").arg(r + 1));
    }
    OutReport.fill(0);
    InReport.fill(0);
}

void TLEDs::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shownBefore_)
        return;
    // A later show leaves the window where the user moved it.
    shownBefore_ = true;
    CentreOnPrimaryScreen();
    // The frame is known only once the window is mapped: centre again then.
    QTimer::singleShot(0, this, &TLEDs::CentreOnPrimaryScreen);
}

void TLEDs::CentreOnPrimaryScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // Includes the title bar and borders once they are known, as move() places the frame: 240 x
    // 264 on a 1920 x 1080 screen at the origin goes to (840, 408).
    const QSize frame = frameGeometry().size();
    move(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
}
