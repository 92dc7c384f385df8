#pragma once

#include "device/io_result.h"

#include <string>

namespace ledsctl {

// How list and the messages name a device's state: "ok", "permission
// denied", "busy", "gone", "another device answers there", "timed out", or
// the system's own words.
std::string AccessText(const device::IoResult& result);

// True for the failures of an open that say the device is there but not ours to use.
bool IsRefusal(const device::IoResult& result);

// True for the failures of an open or a transfer that say the device is
// gone, which AccessText words "gone".
bool IsGone(const device::IoResult& result);

// True for an open that found another device at the listed node (its
// identity check failed): the matrix is not gone, but not there to use,
// which AccessText words "another device answers there".
bool AnswersAsAnother(const device::IoResult& result);

// What to do about a refused open, on this platform.
const char* RefusalHint(const device::IoResult& result);

} // namespace ledsctl
