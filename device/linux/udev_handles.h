/*
 * Ties libudev's unref functions to std::unique_ptr, so a reference is dropped on every way out of
 * a scope.
 */
#pragma once

#include <libudev.h>

#include <memory>

namespace device::linux_hidraw {

// Owning handles for the libudev objects; each unrefs its object once.
struct UdevDeleter {
    // Overloading on the pointer type lets one stateless deleter serve all the handles; unique_ptr
    // does not call it for null.
    void operator()(udev* p) const { udev_unref(p); }
    void operator()(udev_enumerate* p) const { udev_enumerate_unref(p); }
    void operator()(udev_monitor* p) const { udev_monitor_unref(p); }
    void operator()(udev_device* p) const { udev_device_unref(p); }
};

using UdevPtr = std::unique_ptr<udev, UdevDeleter>;
using UdevEnumeratePtr = std::unique_ptr<udev_enumerate, UdevDeleter>;
using UdevMonitorPtr = std::unique_ptr<udev_monitor, UdevDeleter>;
using UdevDevicePtr = std::unique_ptr<udev_device, UdevDeleter>;

} // namespace device::linux_hidraw
