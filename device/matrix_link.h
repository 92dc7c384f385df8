#pragma once

#include "device/device_list.h"
#include "device/led_report.h"

#include <cstddef>
#include <memory>

namespace device {

// The LED matrices among the attached HID collections: the report goes to
// each of them, and the first of them is read. The list starts from a call
// posted to `loop` (see DeviceList).
class MatrixLink {
public:
    MatrixLink(std::unique_ptr<HidBackend> backend, loops::EventLoop& loop)
        : devices_(std::make_unique<DeviceList>(std::move(backend), loop))
    {
    }

    // Sends `report` to every matrix in list order; a refused write is not
    // retried, and the matrices after it still get theirs.
    void Send(const LedReport& report);

    // Reads the first matrix in the list, whatever comes of it: into
    // `report`, zeros past what came. Returns the count of bytes read, 0
    // when there is no matrix or the read failed.
    std::size_t ReadFirst(LedReport& report);

    DeviceList& Devices() { return *devices_; }
    const DeviceList& Devices() const { return *devices_; }

private:
    std::unique_ptr<DeviceList> devices_;
};

} // namespace device
