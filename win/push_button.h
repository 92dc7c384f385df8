#pragma once

#include "lean_windows.h"

#include "leds_controls.h"

#include <string>

// "Clear All", "Set All", "Read": Windows push buttons. A click, or Space
// or Enter while one has the focus, reaches OnClick through the window.
class TPushButton : public TPushButtonControl {
public:
    TPushButton(HWND parent, const std::wstring& caption, const TRect& bounds, int dpi);
    ~TPushButton() override;
    TPushButton(const TPushButton&) = delete;
    TPushButton& operator=(const TPushButton&) = delete;

    HWND Handle() const { return window_; }
    void SetDpi(int dpi);
    void Clicked()
    {
        if (OnClick)
            OnClick(this);
    }

private:
    HWND window_ = nullptr;
    TRect bounds_;
};
