#pragma once

#include "device/hid_backend.h"
#include "device/linux/hidraw_scan.h"
#include "device/linux/unique_fd.h"

#include <memory>

namespace device::linux_hidraw {

// An open /dev/hidrawN, closed on destruction, or by its writer thread once
// the write in flight then is over.
//
// The started writes go out from a thread of the connection's own, made at
// the first StartWrite: a hidraw write blocks in the kernel until the device
// takes the report or usbhid gives up (5 s), whatever O_NONBLOCK says. They
// are sent with HIDIOCSOUTPUT, the call for exactly one output report, or
// write(2) where the kernel does not know it (before 5.11); either takes
// hidraw's lock over all its nodes shared, so the others' reports go on
// meanwhile, but an open or a close of any node waits for the send to end
// (Linux 6.1). The thread touches only the descriptor and the queue it
// shares with the connection.
class HidrawConnection : public HidConnection {
public:
    // Opens `devNode` read-write and makes it prove that it is the device
    // the scan listed: a character device that answers HIDIOCGRAWINFO with
    // the listed bus, vendor and product, and HIDIOCGRAWPHYS with the listed
    // physical path where there is one. hidraw numbers are reused, and
    // anything can be placed at a path; a node that does not prove itself
    // is closed unwritten and counts as one that cannot be opened.
    static OpenResult Open(const std::string& devNode, const HidIdentity& listed, const TopLevelCollection& declared);

    ~HidrawConnection() override;

    IoResult Write(std::span<const std::uint8_t> report) override;
    IoResult StartWrite(std::span<const std::uint8_t> report) override;
    std::optional<IoResult> FinishWrite(std::chrono::steady_clock::time_point deadline) override;
    std::size_t UnfinishedWrites() const override;
    IoResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait) override;

private:
    struct Shared;

    HidrawConnection(UniqueFd fd, const TopLevelCollection& declared);
    int Fd() const;

    std::shared_ptr<Shared> shared_; // with the writer thread, once there is one
    bool numbered_;
    std::vector<std::uint8_t> inputReportIds_;
};

} // namespace device::linux_hidraw
