#pragma once

#include "windows_common/lean_windows.h"

#include "win/led_glyph_bitmaps.h"

#include "editor/form_layout.h"

#include <functional>
#include <memory>
#include <string>

namespace win {

// One LED of the grid on Windows: a child window of its own class, drawn
// with the glyph, that never takes the keyboard focus. A left press shows
// the held picture while the pointer stays over it; the release inside
// toggles it and then runs OnClick; SetDown() from code changes the look
// only.
class LedButtonControl {
public:
    LedButtonControl(HWND parent, const editor::form_layout::Box& bounds, std::shared_ptr<const LedGlyphBitmaps> glyph,
                     int dpi);
    ~LedButtonControl();
    LedButtonControl(const LedButtonControl&) = delete;
    LedButtonControl& operator=(const LedButtonControl&) = delete;

    bool Down() const { return down_; }
    void SetDown(bool down);
    void SetAccessibleName(const std::string& name);

    HWND Handle() const { return window_; }
    const std::shared_ptr<const LedGlyphBitmaps>& Glyph() const { return glyph_; }
    // The window moved to another DPI: new place, new glyph size.
    void SetDpi(int dpi, std::shared_ptr<const LedGlyphBitmaps> glyph);
    // What a completed click does, also a screen reader's default action.
    void Click();
    std::function<void()> OnClick;

    // The window's messages (ObjectWindowProcedure).
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void Paint(HDC dc) const;
    bool PointerInside(LPARAM lParam) const;

    HWND window_ = nullptr;
    std::shared_ptr<const LedGlyphBitmaps> glyph_;
    editor::form_layout::Box bounds_;
    int dpi_;
    bool down_ = false;
    bool pressed_ = false; // the left button went down on it and is held
    bool over_ = false;    // ... and the pointer is over it
    std::wstring name_;
};

} // namespace win
