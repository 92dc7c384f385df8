#pragma once

#include "device/hid_device.h"

#include <cstdio>

namespace ledsctl {

// "ledsctl: NODE: permission denied: HINT": an open that failed, and what to
// do about a refusal.
void ReportOpenFailure(const device::HidDevice& device, const device::IoResult& opened, std::FILE* err);

} // namespace ledsctl
