#pragma once

#include "device/hid_backend.h"
#include "device/linux/hidraw_scan.h"
#include "device/linux/unique_fd.h"

namespace device::linux_hidraw {

// An open /dev/hidrawN, closed on destruction.
class HidrawConnection : public HidConnection {
public:
    // Opens `devNode` read-write and makes it prove that it is the device
    // the scan listed: a character device that answers HIDIOCGRAWINFO with
    // the listed bus, vendor and product, and HIDIOCGRAWPHYS with the listed
    // physical path where there is one. hidraw numbers are reused, and
    // anything can be placed at a path; a node that does not prove itself
    // is closed unwritten and counts as one that cannot be opened.
    static OpenResult Open(const std::string& devNode, const HidIdentity& listed, const TopLevelCollection& declared);

    IoResult Write(std::span<const std::uint8_t> report) override;
    IoResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait) override;

private:
    HidrawConnection(UniqueFd fd, const TopLevelCollection& declared);

    UniqueFd fd_;
    bool numbered_;
    std::vector<std::uint8_t> inputReportIds_;
};

} // namespace device::linux_hidraw
