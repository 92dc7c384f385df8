#pragma once

#include "windows_common/lean_windows.h"

#include "editor/form_layout.h"

#include <functional>
#include <string>

namespace win {

// "Clear All", "Set All", "Read": Windows push buttons. A click, or Space
// or Enter while one has the focus, reaches OnClick through the window.
// A screen reader is told the push-button role, the caption and "Press",
// which Wine's standard object for a button does not give.
class PushButtonControl {
public:
    PushButtonControl(HWND parent, const std::wstring& caption, const editor::form_layout::Box& bounds, int dpi);
    ~PushButtonControl();
    PushButtonControl(const PushButtonControl&) = delete;
    PushButtonControl& operator=(const PushButtonControl&) = delete;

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
    editor::form_layout::Box bounds_;
    std::wstring caption_;
};

} // namespace win
