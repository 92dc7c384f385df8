#pragma once

#include "lean_windows.h"

#include "leds_controls.h"

#include <string>

// A row's field on Windows: a single-line edit control. The window passes
// on its EN_CHANGE; only a real change of the text reaches OnChange (the
// control notifies when the same text is set again too).
class TRowField : public TRowFieldControl {
public:
    static constexpr TRect kDefaultBounds{0, 0, 22, 21};
    static constexpr int kMaxLength = 2;

    TRowField(HWND parent, int dpi);
    ~TRowField() override;
    TRowField(const TRowField&) = delete;
    TRowField& operator=(const TRowField&) = delete;

    std::string Text() const override;
    void SetText(const std::string& text) override;
    int MaxLength() const override { return maxLength_; }
    void SetMaxLength(int length) override;
    TRect Bounds() const override { return bounds_; }
    void SetBounds(const TRect& bounds) override;
    void SetTabOrder(int position) override;
    void SetAccessibleName(const std::string& name) override;
    void SetAccessibleDescription(const std::string& description) override;

    HWND Handle() const { return window_; }
    void SetDpi(int dpi);
    // The window's EN_CHANGE for this field.
    void TextChanged();
    // Focus with the whole text selected, as Tab gives it.
    void FocusSelectingAll();

private:
    static LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR data);

    HWND window_ = nullptr;
    TRect bounds_ = kDefaultBounds;
    int dpi_;
    int maxLength_ = 0;
    std::wstring lastText_; // the text OnChange last saw
    std::wstring name_;
    std::wstring description_;
};
