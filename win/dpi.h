#pragma once

#include "windows_common/lean_windows.h"

#include "editor/form_layout.h"

namespace win {

// The form is laid out in pixels at 96 dots per inch; a window shows it at
// its monitor's DPI.
namespace dpi {

inline constexpr int kDesign = USER_DEFAULT_SCREEN_DPI;

inline int Scale(int value, int dpi) { return ::MulDiv(value, dpi, kDesign); }

inline RECT Scale(const editor::form_layout::Box& r, int dpi)
{
    const int left = Scale(r.Left, dpi), top = Scale(r.Top, dpi);
    return {left, top, Scale(r.Left + r.Width, dpi), Scale(r.Top + r.Height, dpi)};
}

// Moves a child to its place at 96 dpi, scaled to `dpi`.
inline void Place(HWND child, const editor::form_layout::Box& bounds, int dpi)
{
    const RECT r = Scale(bounds, dpi);
    ::SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace dpi

} // namespace win
