#include "device/device_list.h"

#include <algorithm>
#include <unordered_set>

namespace device {

DeviceList::DeviceList(std::unique_ptr<HidBackend> backend, loops::EventLoop& loop) : backend_(std::move(backend))
{
    loop.Post([this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.expired())
            Start();
    });
}

// Entries refer to the backend; declared after it, they are destroyed first.
DeviceList::~DeviceList() = default;

int DeviceList::ForEach(const DeviceVisitor& visit)
{
    int calls = 0;
    for (std::size_t i = 0; i < devices_.size() && visit; ++i) {
        ++calls;
        const bool goOn = visit(*devices_[i], static_cast<int>(i));
        // A device still taking its reports keeps its connection until they
        // are finished: closed, it would be opened again behind them.
        if (devices_[i]->UnfinishedWrites() == 0)
            devices_[i]->Close();
        if (!goOn)
            break;
    }
    return calls;
}

void DeviceList::Start()
{
    // Watching begins before the scan, so a device plugged in during it is
    // not missed; a rescan that finds it listed already changes nothing.
    started_ = true;
    backend_->SetChangeHandler([this] { Rescan(); });
    Rescan();
}

void DeviceList::Rescan()
{
    std::vector<HidCollectionInfo> present = backend_->Scan();

    std::unordered_set<std::string> presentKeys;
    for (const HidCollectionInfo& info : present)
        presentKeys.insert(info.Key);
    std::erase_if(devices_, [&](const auto& device) { return !presentKeys.contains(device->Info().Key); });

    std::unordered_set<std::string> listedKeys;
    for (const auto& device : devices_)
        listedKeys.insert(device->Info().Key);
    for (HidCollectionInfo& info : present)
        if (listedKeys.insert(info.Key).second)
            devices_.push_back(std::make_unique<HidDevice>(*backend_, std::move(info)));
}

} // namespace device
