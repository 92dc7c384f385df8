#pragma once

#include "qt/leds_widget.h"

#include <QTest>

// The window's device list starts on the loop's turn after its first frame,
// before a user could click: waits for that, at most 5 s.
inline bool DeviceListStarted(qt::LedsWidget& form)
{
    return QTest::qWaitFor([&] { return form.Editor().Link().Devices().Started(); }, 5000);
}
