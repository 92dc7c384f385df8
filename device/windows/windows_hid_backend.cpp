/*
 * Connects the device list to the Windows scan, connection and notification code, and remembers
 * the wide path behind each listed Key. Scan rebuilds that map, and Capabilities and Open look
 * entries up in it, so they answer only for entries of the latest scan. Present can also work from
 * the Key alone.
 */
#include "device/windows/windows_hid_backend.h"

#include "device/windows/hid_handle_connection.h"
#include "device/windows/hid_interface_scan.h"
#include "windows_common/wide_text.h"

#include <cerrno>

namespace device::windows_hid {

WindowsHidBackend::WindowsHidBackend(loops::EventLoop& loop, const HidBackendOptions& options)
    : loop_(loop), options_(options)
{
}

const HidServices* WindowsHidBackend::Services()
{
    // The flag records the attempt, not its success, so a failed load is not tried again by this
    // object.
    if (!servicesAsked_) {
        servicesAsked_ = true;
        services_ = HidServices::Get();
    }
    return services_;
}

void WindowsHidBackend::SetChangeHandler(std::function<void()> onChange)
{
    onChange_ = std::move(onChange);
    // The watch is set up at most once. Later calls only replace onChange_, which the callback
    // below reads when a notice arrives, so an empty handler silences it.
    if (!options_.WatchChanges || notifications_ || !Services())
        return;
    notifications_ = std::make_unique<DeviceNotifications>(services_->HidInterfaceClass, loop_, [this] {
        if (onChange_)
            onChange_();
    });
}

WindowsHidBackend::~WindowsHidBackend() = default;

std::vector<HidCollectionInfo> WindowsHidBackend::Scan()
{
    std::vector<HidCollectionInfo> present;
    // Cleared before the services are checked, so no path of an earlier scan outlives this one.
    paths_.clear();
    if (!Services())
        return present;
    for (HidInterface& found : ScanHidInterfaces(*services_)) {
        HidCollectionInfo info;
        info.Key = windows_common::Utf8FromWide(found.Path);
        info.Node = info.Key;
        if (found.Attributes) {
            info.VendorId = found.Attributes->VendorID;
            info.ProductId = found.Attributes->ProductID;
        } else {
            info.Unusable = "attributes unreadable: Windows error " + std::to_string(found.AttributesError);
        }
        // Moves the path out, so it must come after Key has been made from it.
        paths_[info.Key] = std::move(found.Path);
        present.push_back(std::move(info));
    }
    return present;
}

TopLevelCollection WindowsHidBackend::Capabilities(const HidCollectionInfo& info)
{
    auto it = paths_.find(info.Key);
    if (!services_ || it == paths_.end())
        return {};
    // With DescribeOnly set, devices that do not match are not opened for their capabilities and
    // get the same empty answer as unlisted ones.
    if (options_.DescribeOnly && !options_.DescribeOnly->MatchesIds(info.VendorId, info.ProductId))
        return {};
    return QueryCapabilities(*services_, it->second);
}

OpenResult WindowsHidBackend::Open(const HidCollectionInfo& info)
{
    auto it = paths_.find(info.Key);
    if (!services_ || it == paths_.end())
        return {nullptr, IoResult::Failure(ENODEV, "open: no longer listed")};
    return HidHandleConnection::Open(*services_, it->second, info.VendorId, info.ProductId);
}

bool WindowsHidBackend::Present(const HidCollectionInfo& info)
{
    auto it = paths_.find(info.Key);
    // An entry of an older scan keeps its Key, which is its path in UTF-8.
    const std::wstring path = it != paths_.end() ? it->second : windows_common::WideFromUtf8(info.Key);
    // Goes through Services(), not services_, so it also works before the first Scan.
    return Services() && HidInterfacePresent(*services_, path);
}

} // namespace device::windows_hid

namespace device {

std::unique_ptr<HidBackend> CreatePlatformHidBackend(loops::EventLoop& loop, const HidBackendOptions& options)
{
    return std::make_unique<windows_hid::WindowsHidBackend>(loop, options);
}

} // namespace device
