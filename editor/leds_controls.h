#pragma once

#include <functional>
#include <string>

// What the editing logic needs of the window's controls. Each front-end
// makes concrete controls that keep these contracts, and the form works on
// them alone; coordinates are client-area pixels at 96 dots per inch.

struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// One LED: a two-state toggle. A completed left click flips Down() and then
// runs OnClick once. SetDown() from code changes the look only and runs no
// handler; setting the state it already has does nothing.
class TLedButtonControl {
public:
    virtual ~TLedButtonControl() = default;

    virtual bool Down() const = 0;
    virtual void SetDown(bool down) = 0;
    virtual TRect Bounds() const = 0;
    virtual void Move(int left, int top) = 0;
    virtual void SetAccessibleName(const std::string& name) = 0;

    int Tag = 0;
    // Each LED forms a group of its own that may be all up: no LED ever
    // releases another. Kept as the grid numbers them.
    int GroupIndex = 0;
    bool AllowAllUp = true;
    std::function<void(TLedButtonControl* Sender)> OnClick;
};

// A row's field: one line, at most MaxLength() characters of any kind, case
// kept. OnChange runs once for every change of the text, typed or written
// by SetText(), before SetText() returns; never when SetText() writes the
// text the field already holds.
class TRowFieldControl {
public:
    virtual ~TRowFieldControl() = default;

    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual int MaxLength() const = 0;
    virtual void SetMaxLength(int length) = 0;
    virtual TRect Bounds() const = 0;
    virtual void SetBounds(const TRect& bounds) = 0;
    // Moves the field to `position` of its parent's tab order; the controls
    // from there on move back by one.
    virtual void SetTabOrder(int position) = 0;
    virtual void SetAccessibleName(const std::string& name) = 0;
    // What assistive technology reads after the name: what the value means.
    virtual void SetAccessibleDescription(const std::string& description) = 0;

    int Tag = 0;
    std::function<void(TRowFieldControl* Sender)> OnChange;
};

// A push button: a click, or Space or Enter while it has the focus, runs OnClick.
class TPushButtonControl {
public:
    virtual ~TPushButtonControl() = default;

    std::function<void(TPushButtonControl* Sender)> OnClick;
};

// Makes the controls that the form clones from its templates: each has the
// template's parent and, for an LED, a copy of the template's glyph, and
// the default size of its kind. The front-end owns what it makes.
class TLedsControlFactory {
public:
    virtual ~TLedsControlFactory() = default;

    virtual TLedButtonControl* NewLedButton() = 0;
    virtual TRowFieldControl* NewRowField() = 0;
};
