#pragma once

#include "hid_backend.h"
#include "hid_device.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace hid {

// Offers one device entry to the handler; true goes on to the next entry.
using THidEnumerateEvent = std::function<bool(THidDevice& HidDev, int Idx)>;

// Keeps the list of attached HID collections and offers them one by one.
// The list is filled by a first scan queued at construction, so it runs from
// the event loop's first turn, and rescanned only from the event loop when
// the backend reports a change; it never changes during Enumerate().
class THidDeviceController : public QObject {
public:
    explicit THidDeviceController(std::unique_ptr<HidBackend> backend, QObject* parent = nullptr);
    ~THidDeviceController() override;

    // The one handler slot; each pass sets its own before it runs.
    THidEnumerateEvent OnEnumerate;

    // Calls OnEnumerate for every entry in list order, stopping after the
    // first false, and closes what the call opened as soon as it returns.
    // Returns the number of calls made.
    int Enumerate();

    int Count() const { return static_cast<int>(devices_.size()); }
    THidDevice& Device(int index) { return *devices_.at(static_cast<std::size_t>(index)); }

    // Keeps the entries still present in place, drops the gone ones and
    // appends new ones in the order the system lists them. Runs by itself
    // from the event loop; callable directly where a fresh list is wanted now.
    void Rescan();

private:
    std::unique_ptr<HidBackend> backend_;
    std::vector<std::unique_ptr<THidDevice>> devices_;
};

} // namespace hid
