#pragma once

// Controls in memory that keep the contracts of the form's control
// interfaces, and a factory that owns them. Click() and Type() stand for
// what a user does.

#include "leds.h"

#include <algorithm>
#include <memory>
#include <vector>

class FakeLedButton : public TLedButtonControl {
public:
    bool Down() const override { return down_; }
    void SetDown(bool down) override { down_ = down; }
    TRect Bounds() const override { return bounds_; }
    void Move(int left, int top) override { bounds_.Left = left, bounds_.Top = top; }
    void SetAccessibleName(const std::string& name) override { Name = name; }

    // A completed left click: the button toggles, then reports.
    void Click()
    {
        down_ = !down_;
        if (OnClick)
            OnClick(this);
    }

    std::string Name;

private:
    bool down_ = false;
    TRect bounds_{0, 0, 23, 22};
};

class FakeRowField : public TRowFieldControl {
public:
    explicit FakeRowField(std::vector<FakeRowField*>& tabOrder) : tabOrder_(tabOrder) { tabOrder_.push_back(this); }

    std::string Text() const override { return text_; }
    void SetText(const std::string& text) override
    {
        if (text == text_)
            return;
        text_ = text;
        if (OnChange)
            OnChange(this);
    }
    int MaxLength() const override { return maxLength_; }
    void SetMaxLength(int length) override { maxLength_ = length; }
    TRect Bounds() const override { return bounds_; }
    void SetBounds(const TRect& bounds) override { bounds_ = bounds; }
    void SetTabOrder(int position) override
    {
        std::erase(tabOrder_, this);
        tabOrder_.insert(tabOrder_.begin() + std::min<std::size_t>(position, tabOrder_.size()), this);
    }
    void SetAccessibleName(const std::string& name) override { Name = name; }
    void SetAccessibleDescription(const std::string& description) override { Description = description; }

    // The user replaces the text: refused past the length limit, as the
    // field refuses a further character.
    bool Type(const std::string& text)
    {
        if (static_cast<int>(text.size()) > maxLength_)
            return false;
        SetText(text);
        return true;
    }

    std::string Name;
    std::string Description;

private:
    std::vector<FakeRowField*>& tabOrder_;
    std::string text_;
    int maxLength_ = 2;
    TRect bounds_{0, 0, 22, 21};
};

class FakePushButton : public TPushButtonControl {
public:
    void Click()
    {
        if (OnClick)
            OnClick(this);
    }
};

// The form's description and the clones it makes, all owned here.
class FakeControls : public TLedsControlFactory {
public:
    FakeControls()
    {
        Template.Move(8, 8);
        auto field = std::make_unique<FakeRowField>(TabOrder);
        field->SetBounds({204, 8, 22, 21});
        field->SetText("00");
        Field = field.get();
        fields_.push_back(std::move(field));
    }

    TLedButtonControl* NewLedButton() override { return leds_.emplace_back(std::make_unique<FakeLedButton>()).get(); }
    TRowFieldControl* NewRowField() override
    {
        return fields_.emplace_back(std::make_unique<FakeRowField>(TabOrder)).get();
    }

    TLEDs::TDescription Description() { return {&Template, Field, &ClearAll, &SetAll, &Read}; }

    std::vector<FakeRowField*> TabOrder; // the fields in tab order
    FakeLedButton Template;
    FakeRowField* Field;
    FakePushButton ClearAll, SetAll, Read;

private:
    std::vector<std::unique_ptr<FakeLedButton>> leds_;
    std::vector<std::unique_ptr<FakeRowField>> fields_;
};
