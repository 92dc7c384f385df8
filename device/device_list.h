#pragma once

#include "loops/event_loop.h"
#include "device/hid_backend.h"
#include "device/hid_device.h"

#include <functional>
#include <memory>
#include <vector>

namespace device {

// Offers one device entry to a pass; true goes on to the next entry.
using DeviceVisitor = std::function<bool(HidDevice& entry, int index)>;

// Keeps the list of attached HID collections and offers them one by one.
// The list starts from a call posted to the event loop at construction:
// on the loop's first turn it begins watching for changes and makes the
// first scan. It is rescanned only from the event loop when the backend
// reports a change; it never changes during ForEach().
class DeviceList {
public:
    DeviceList(std::unique_ptr<HidBackend> backend, loops::EventLoop& loop);
    ~DeviceList();
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;

    // One pass over the list as it stands: calls `visit` for every entry in
    // list order, stopping after the first false, and closes what the call
    // opened as soon as it returns, unless writes started on it are still
    // unfinished (whoever started them closes it once they are). Returns the
    // number of calls made.
    int ForEach(const DeviceVisitor& visit);

    int Count() const { return static_cast<int>(devices_.size()); }
    // Whether the list has started: watching for changes, first scan made.
    bool Started() const { return started_; }
    HidDevice& Device(int index) { return *devices_.at(static_cast<std::size_t>(index)); }

    // Keeps the entries still present in place, drops the gone ones and
    // appends new ones in the order the system lists them. Runs by itself
    // from the event loop; callable directly where a fresh list is wanted now.
    void Rescan();

private:
    void Start();

    std::unique_ptr<HidBackend> backend_;
    std::vector<std::unique_ptr<HidDevice>> devices_;
    bool started_ = false;
    // A posted scan that outlives the list finds this gone and does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace device
