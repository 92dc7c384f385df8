#pragma once

#include "windows_common/lean_windows.h"

namespace win {

// The form's font at a DPI: "MS Sans Serif" 8 pt (11 pixels) at 96 dpi.
// That face is a bitmap font with no larger sizes, so above 96 dpi its
// outline successor, "Microsoft Sans Serif", at the scaled height.
HFONT CreateFormFont(int dpi);

} // namespace win
