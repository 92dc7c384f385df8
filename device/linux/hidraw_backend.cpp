/*
 * Lists hidraw nodes as one entry per top-level collection, opens them and signals hot-plug from
 * the event loop. Scan() rebuilds listed_, the table that Capabilities() and Open() look up by
 * Key, so both answer from the last scan and find nothing before the first. Present() asks the
 * file system instead. The udev monitor only calls the change handler and leaves the table alone,
 * so rescanning is up to whoever set the handler.
 */
#include "device/linux/hidraw_backend.h"

#include "device/linux/hidraw_connection.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace device::linux_hidraw {

HidrawBackend::HidrawBackend(loops::EventLoop& loop, const HidBackendOptions& options) : loop_(loop), options_(options)
{
}

udev* HidrawBackend::Udev()
{
    if (!udev_)
        udev_.reset(udev_new());
    return udev_.get();
}

void HidrawBackend::SetChangeHandler(std::function<void()> onChange)
{
    onChange_ = std::move(onChange);
    // A later call only swaps the handler, which DrainMonitor() reads when events come; a monitor
    // that failed to start is tried again.
    if (options_.WatchChanges && !monitor_)
        StartMonitor();
}

void HidrawBackend::StartMonitor()
{
    if (!Udev())
        return;
    // The "udev" source sends events after the udev rules have run, so a new node's permissions
    // are set by the time the handler runs.
    monitor_.reset(udev_monitor_new_from_netlink(udev_.get(), "udev"));
    if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_.get(), "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_.get()) < 0) {
        monitor_.reset();
        return;
    }
    monitorWatch_ = loop_.WatchReadable(udev_monitor_get_fd(monitor_.get()), [this] { DrainMonitor(); });
    if (!monitorWatch_)
        monitor_.reset(); // no hot-plug, a fixed list
}

HidrawBackend::~HidrawBackend() = default;

void HidrawBackend::DrainMonitor()
{
    // A burst of two adds and a remove gives one call of the handler once the queue is empty, not
    // three.
    bool changed = false;
    // The monitor's socket does not block: take every pending event.
    while (UdevDevicePtr device{udev_monitor_receive_device(monitor_.get())}) {
        const char* action = udev_device_get_action(device.get());
        if (action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0))
            changed = true;
    }
    if (changed && onChange_)
        onChange_();
}

std::vector<HidCollectionInfo> HidrawBackend::Scan()
{
    std::vector<HidCollectionInfo> present;
    listed_.clear();
    const auto describe = [this](const HidIds& ids) {
        return !options_.DescribeOnly || options_.DescribeOnly->MatchesIds(ids.VendorId, ids.ProductId);
    };
    for (HidrawNode& node : ScanHidrawNodes(Udev(), describe)) {
        ParsedDescriptor parsed = node.Described ? ParseReportDescriptor(node.Descriptor) : ParsedDescriptor{};
        // An unusable or unread descriptor still lists the node once, with
        // zero caps, so it is seen but never matches.
        std::string unusable;
        // Stays empty for a node that options_ left undescribed: it was skipped, not found faulty.
        if (node.Described && !node.DescriptorStatus.Ok())
            unusable = "report descriptor unreadable: " + std::string(std::strerror(node.DescriptorStatus.Errno));
        else if (node.Described && !parsed.Ok())
            unusable = "report descriptor malformed at byte " + std::to_string(parsed.Error->Offset) + ": " +
                       parsed.Error->Message;
        if (!node.Described || !parsed.Ok())
            parsed.Collections.assign(1, TopLevelCollection{});
        for (std::size_t i = 0; i < parsed.Collections.size(); ++i) {
            HidCollectionInfo info;
            // Two collections of one node get Keys ending in #0 and #1, which keeps them apart in
            // listed_ though they share Node.
            info.Key = node.SysPath + "#" + std::to_string(i);
            info.Node = node.DevNode;
            info.VendorId = node.Identity.Ids.VendorId;
            info.ProductId = node.Identity.Ids.ProductId;
            info.Unusable = unusable;
            // Must run before info is moved away, as it reads the Key. The identity is copied
            // because the node's collections share it.
            listed_[info.Key] = Listed{std::move(parsed.Collections[i]), node.Identity};
            present.push_back(std::move(info));
        }
    }
    return present;
}

TopLevelCollection HidrawBackend::Capabilities(const HidCollectionInfo& info)
{
    auto it = listed_.find(info.Key);
    return it == listed_.end() ? TopLevelCollection{} : it->second.Declared;
}

OpenResult HidrawBackend::Open(const HidCollectionInfo& info)
{
    auto it = listed_.find(info.Key);
    if (it == listed_.end())
        return {nullptr, IoResult::Failure(ENODEV, "open: no longer listed")};
    return HidrawConnection::Open(info.Node, it->second.Identity, it->second.Declared);
}

// Cuts the Key at its last #, the one Scan() added, so a # within the path itself is kept.
bool HidrawBackend::Present(const HidCollectionInfo& info)
{
    // The Key is the hidraw node's sysfs path, then "#" and the collection.
    const std::string sysPath = info.Key.substr(0, info.Key.rfind('#'));
    struct stat node {};
    return IsHidrawDevNode(info.Node) && ::access(sysPath.c_str(), F_OK) == 0 &&
           ::stat(info.Node.c_str(), &node) == 0 && S_ISCHR(node.st_mode);
}

} // namespace device::linux_hidraw

namespace device {

std::unique_ptr<HidBackend> CreatePlatformHidBackend(loops::EventLoop& loop, const HidBackendOptions& options)
{
    return std::make_unique<linux_hidraw::HidrawBackend>(loop, options);
}

} // namespace device
