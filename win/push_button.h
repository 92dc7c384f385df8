#pragma once

#include "lean_windows.h"

#include "leds_controls.h"

#include <string>

// "Clear All", "Set All", "Read": Windows push buttons. A click, or Space
// or Enter while one has the focus, reaches OnClick through the window.
// A screen reader is told the push-button role, the caption and "Press",
// which Wine's standard object for a button does not give.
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
    static LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR data);

    HWND window_ = nullptr;
    TRect bounds_;
    std::wstring caption_;
};
