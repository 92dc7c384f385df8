#pragma once

#include "device/hid_backend.h"
#include "device/windows/hid_services.h"
#include "device/windows/unique_handle.h"

#include <chrono>

namespace device::windows_hid {

// How long a write may take: the bound the Linux kernel puts on a USB HID
// output report, so that both platforms give up on a stuck device alike.
inline constexpr std::chrono::milliseconds kOutputReportWait{5000};

// An open HID collection, for overlapped reads and writes that each wait
// a bounded time. Report IDs are always in byte 0 on Windows.
class HidHandleConnection : public HidConnection {
public:
    // Opens `path` for reading and writing, sharing both, and checks that the
    // open handle still answers with the listed vendor and product.
    static OpenResult Open(const HidServices& services, const std::wstring& path, std::uint16_t vendorId,
                           std::uint16_t productId);

    IoResult Write(std::span<const std::uint8_t> report) override;
    IoResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait) override;

private:
    explicit HidHandleConnection(UniqueHandle handle) : handle_(std::move(handle)) {}

    UniqueHandle handle_;
};

} // namespace device::windows_hid
