#pragma once

#include "device/hid_backend.h"
#include "device/windows/device_notifications.h"
#include "device/windows/hid_services.h"

#include <map>
#include <memory>

namespace device::windows_hid {

// The device list's view of Windows: the present HID interfaces from
// SetupAPI, each one top-level collection, asked through the HID class
// driver, and device notifications for hot-plug once a change handler is
// set and the options ask for them. Both DLLs are loaded on the first scan
// or watch; without either it lists nothing.
class WindowsHidBackend : public HidBackend {
public:
    WindowsHidBackend(loops::EventLoop& loop, const HidBackendOptions& options);
    ~WindowsHidBackend() override;

    std::vector<HidCollectionInfo> Scan() override;
    TopLevelCollection Capabilities(const HidCollectionInfo& info) override;
    OpenResult Open(const HidCollectionInfo& info) override;
    // Its device interface is still among the present ones.
    bool Present(const HidCollectionInfo& info) override;
    void SetChangeHandler(std::function<void()> onChange) override;

private:
    const HidServices* Services(); // loaded on first use

    loops::EventLoop& loop_;
    HidBackendOptions options_;
    bool servicesAsked_ = false;
    const HidServices* services_ = nullptr;
    std::function<void()> onChange_;
    std::unique_ptr<DeviceNotifications> notifications_;
    // The wide path of each listed entry, by the entry's Key.
    std::map<std::string, std::wstring> paths_;
};

} // namespace device::windows_hid
