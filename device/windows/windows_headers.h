#pragma once

// The Windows headers the backend needs, in the one order that works. The
// HID headers declare their functions without extern "C".
#include "windows_common/lean_windows.h"

#include <dbt.h>
#include <setupapi.h>

extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}
