#pragma once

#include "event_loop.h"
#include "hid_backend.h"
#include "hid_device.h"

#include <functional>
#include <memory>
#include <vector>

namespace hid {

// Offers one device entry to the handler; true goes on to the next entry.
using THidEnumerateEvent = std::function<bool(THidDevice& HidDev, int Idx)>;

// Keeps the list of attached HID collections and offers them one by one.
// The list is filled by a first scan posted to the event loop at
// construction, so it runs on the loop's first turn, and rescanned only
// from the event loop when the backend reports a change; it never changes
// during Enumerate().
class THidDeviceController {
public:
    THidDeviceController(std::unique_ptr<HidBackend> backend, EventLoop& loop);
    ~THidDeviceController();
    THidDeviceController(const THidDeviceController&) = delete;
    THidDeviceController& operator=(const THidDeviceController&) = delete;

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
    // A posted scan that outlives the controller finds this gone and does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace hid
