#pragma once

#include "../hid_backend.h"
#include "hidraw_scan.h"
#include "unique_fd.h"

namespace hid::linux_hidraw {

// An open /dev/hidrawN, closed on destruction.
class HidrawConnection : public HidConnection {
public:
    // Opens `devNode` read-write and checks that it still belongs to `ids`:
    // hidraw numbers are reused, so an unplugged device's node may by now
    // belong to another device.
    static OpenResult Open(const std::string& devNode, HidIds ids, const TopLevelCollection& declared);

    IoResult Write(std::span<const std::uint8_t> report) override;
    IoResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait) override;

private:
    HidrawConnection(UniqueFd fd, const TopLevelCollection& declared);

    UniqueFd fd_;
    bool numbered_;
    std::vector<std::uint8_t> inputReportIds_;
};

} // namespace hid::linux_hidraw
