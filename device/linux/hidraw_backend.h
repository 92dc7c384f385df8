#pragma once

#include "device/hid_backend.h"
#include "device/linux/hidraw_scan.h"
#include "device/linux/udev_handles.h"

#include <map>
#include <memory>

namespace device::linux_hidraw {

// The device list's view of Linux: hidraw nodes found through libudev, one
// entry per top-level collection of each node's report descriptor, and a
// udev monitor for hot-plug, made when a change handler is set and the
// options ask for one. Without libudev or a monitor it still runs, with an
// empty or fixed list.
class HidrawBackend : public HidBackend {
public:
    HidrawBackend(loops::EventLoop& loop, const HidBackendOptions& options);
    ~HidrawBackend() override;

    std::vector<HidCollectionInfo> Scan() override;
    TopLevelCollection Capabilities(const HidCollectionInfo& info) override;
    OpenResult Open(const HidCollectionInfo& info) override;
    // Both its node in /dev and the hidraw node's sysfs device are still
    // there. The sysfs path carries the HID device's own number, which the
    // kernel never reuses, so a hidraw number taken over at once by a new
    // device does not make the old one present.
    bool Present(const HidCollectionInfo& info) override;
    void SetChangeHandler(std::function<void()> onChange) override;

private:
    udev* Udev(); // made on first use
    void StartMonitor();
    void DrainMonitor();

    loops::EventLoop& loop_;
    HidBackendOptions options_;
    UdevPtr udev_;
    UdevMonitorPtr monitor_;
    std::unique_ptr<loops::EventLoop::Watch> monitorWatch_;
    std::function<void()> onChange_;
    // What the last scan found of each entry, by the entry's Key.
    struct Listed {
        TopLevelCollection Declared;
        HidIdentity Identity;
    };
    std::map<std::string, Listed> listed_;
};

} // namespace device::linux_hidraw
