#include "qt/led_button_widget.h"

#include <QPainter>
#include <qdrawutil.h>

namespace qt {

LedButtonWidget::LedButtonWidget(QWidget* parent) : QAbstractButton(parent), Glyph(LedGlyph::Standard())
{
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    resize(kDefaultSize);
}

void LedButtonWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool sunken = isDown() || isChecked();
    const QPalette& colours = palette();

    // A button that stays down shows the face checkered with the highlight colour.
    const QBrush checkered(colours.color(QPalette::Light), Qt::Dense4Pattern);
    painter.fillRect(rect(), colours.button());
    if (isChecked())
        painter.fillRect(rect(), checkered);
    qDrawWinButton(&painter, rect(), colours, sunken, nullptr);

    glyph::Picture picture = glyph::kOff;
    if (!isEnabled())
        picture = glyph::kDisabled;
    else if (isChecked())
        picture = glyph::kLitDown;
    else if (isDown())
        picture = glyph::kLit;
    const QPixmap& image = Glyph.Image(picture);
    // Centred, an odd pixel going to the right and down.
    QPoint topLeft((width() - image.width() + 1) / 2, (height() - image.height() + 1) / 2);
    if (sunken)
        topLeft += QPoint(1, 1);
    painter.drawPixmap(topLeft, image);
}

} // namespace qt
