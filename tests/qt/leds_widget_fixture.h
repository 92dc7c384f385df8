/*
 * Plugs the given devices into an in-memory backend, shows the window over it, and lets a test
 * click LEDs and compare what the window shows with what each device was sent. The constructor
 * plugs the devices before showing the window, then waits for the first scan. The outcome of that
 * wait surfaces only in Ready(), so a test checks it before anything else.
 */
#pragma once

// The real window over an in-memory backend, shown on the offscreen
// platform, with helpers that drive it through real input events.

#include "tests/support/device_list_started.h"
#include "tests/qt/field_texts.h"
#include "tests/support/led_reports.h"
#include "qt/leds_widget.h"
#include "qt/qt_event_loop.h"
#include "device/memory_hid_backend.h"
#include "device/led_matrix.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using Reports = std::vector<Bytes>;

struct DeviceSpec {
    std::uint16_t Vendor = device::kLedMatrix.VendorId;
    std::uint16_t Product = 0x0140;
    device::TopLevelCollection Declared = device::MemoryHidBackend::Collection(0x80, 9, 9);
};

inline DeviceSpec Matrix(std::uint16_t product = 0x0140, std::uint16_t inputLength = 9, std::uint16_t outputLength = 9)
{
    return {device::kLedMatrix.VendorId, product,
            device::MemoryHidBackend::Collection(0x80, inputLength, outputLength)};
}

class LedsWidgetFixture {
public:
    explicit LedsWidgetFixture(const std::vector<DeviceSpec>& devices = {})
    {
        for (const DeviceSpec& d : devices)
            Devices.push_back(Backend->Plug(d.Vendor, d.Product, d.Declared));
        Form.show();
        Form.activateWindow();
        Started = DeviceListStarted(Form); // the first scan
    }

    bool Ready() { return Started && QTest::qWaitForWindowExposed(&Form); }

    QPoint LedPosition(int c, int r) const { return Form.Led(c, r)->geometry().center(); }

    void ClickLed(int c, int r, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(Form.windowHandle(), button, {}, LedPosition(c, r));
    }

    // `device` is the position in the list given to the constructor; a position beyond it throws.
    Reports SentTo(int device) const { return Backend->WritesTo(Devices.at(static_cast<std::size_t>(device))); }

    // Rows 0 to 7 as the field texts show them.
    QStringList FieldTexts() const { return ::FieldTexts(Form); }

    // Row r's LEDs as the row value they show.
    int LitRow(int r) const
    {
        // Column c is bit c, so LEDs 0 and 2 lit give 1 | 4 = 5.
        int v = 0;
        for (int c = 0; c < 8; ++c)
            v |= Form.Led(c, r)->Down() << c;
        return v;
    }

    // The order of these members matters. Loop is built first and destroyed last, as the backend
    // and the window are both given it. Backend must be set before Form, whose initializer takes
    // ownership of it; the pointer kept here is for looking only.
    qt::QtEventLoop Loop;
    device::MemoryHidBackend* Backend = new device::MemoryHidBackend(Loop);
    std::vector<std::string> Devices;
    qt::LedsWidget Form{std::unique_ptr<device::HidBackend>(Backend), Loop};
    bool Started = false;
};
