#pragma once

#include "windows_common/lean_windows.h"

#include "editor/form_layout.h"

#include <functional>
#include <string>

// "Clear All", "Set All", "Read": Windows push buttons. A click, or Space
// or Enter while one has the focus, reaches OnClick through the window.
// A screen reader is told the push-button role, the caption and "Press",
// which Wine's standard object for a button does not give.
class TPushButton {
public:
    TPushButton(HWND parent, const std::wstring& caption, const form_layout::Box& bounds, int dpi);
    ~TPushButton();
    TPushButton(const TPushButton&) = delete;
    TPushButton& operator=(const TPushButton&) = delete;

    HWND Handle() const { return window_; }
    void SetDpi(int dpi);
    void Clicked()
    {
        if (OnClick)
            OnClick();
    }
    std::function<void()> OnClick;

private:
    static LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR data);

    HWND window_ = nullptr;
    form_layout::Box bounds_;
    std::wstring caption_;
};
