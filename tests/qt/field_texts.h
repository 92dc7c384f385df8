#pragma once

#include "qt/leds_widget.h"

#include <QStringList>

// Rows 0 to 7 as the window's fields show them.
inline QStringList FieldTexts(const qt::LedsWidget& window)
{
    QStringList texts;
    for (int r = 0; r < device::led_report::kRows; ++r)
        texts << window.Field(r)->text();
    return texts;
}
