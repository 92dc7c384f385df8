#pragma once

#include "windows_common/lean_windows.h"

#include "editor/form_layout.h"

#include <functional>
#include <string>

namespace win {

// A row's field on Windows: a single-line edit control of at most two
// characters. The window passes on its EN_CHANGE; only a change of the text
// by the user reaches OnEdited: the control notifies when the same text is
// set again too, and when the program writes the text, which SetText()
// records first as the text last seen.
//
// Its box is the form's at any DPI, and its two digits show whole in it
// whatever face the system gives for the form's font: the font the window
// sets (WM_SETFONT) is measured against the room the box leaves, and where
// the widest two digits do not fit, the margins narrow and then the font
// shrinks, the control keeping a smaller copy of its own.
class RowFieldControl {
public:
    RowFieldControl(HWND parent, const editor::form_layout::Box& bounds, int dpi);
    ~RowFieldControl();
    RowFieldControl(const RowFieldControl&) = delete;
    RowFieldControl& operator=(const RowFieldControl&) = delete;

    std::string Text() const;
    // Writes `text` unless the field holds it already.
    void SetText(const std::string& text);
    void SetAccessibleName(const std::string& name);
    void SetAccessibleDescription(const std::string& description);

    HWND Handle() const { return window_; }
    void SetDpi(int dpi);
    // The window's EN_CHANGE for this field.
    void TextChanged();
    // Focus with the whole text selected, as Tab gives it.
    void FocusSelectingAll();

    std::function<void(const std::string& text)> OnEdited;

private:
    static LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR data);
    // Sets `font`, or a smaller copy of it where the digits do not fit.
    void SetFittingFont(HFONT font, bool redraw);
    bool DigitsFit(HFONT font) const;

    HWND window_ = nullptr;
    editor::form_layout::Box bounds_;
    int dpi_;
    std::wstring lastText_; // the text last seen, the user's or the program's
    std::wstring name_;
    std::wstring description_;
    HFONT ownFont_ = nullptr; // the smaller copy, when the window's font is too wide
};

} // namespace win
