#include "leds_window_accessible.h"

#include "accessible_proxy.h"
#include "leds_window.h"
#include "window_object.h"

#include <variant>
#include <vector>

namespace {

// The window this front-end made for one of the form's controls.
struct THandleOf {
    HWND operator()(TLedButtonControl* led) const { return static_cast<TLedButton*>(led)->Handle(); }
    HWND operator()(TRowFieldControl* field) const { return static_cast<TRowField*>(field)->Handle(); }
    HWND operator()(TPushButtonControl* button) const { return static_cast<TPushButton*>(button)->Handle(); }
};

std::vector<HWND> ReadingOrder(HWND window)
{
    std::vector<HWND> children;
    // The object may outlive the form: ask the window each time.
    const TLedsWindow* self = WindowObject<TLedsWindow>(window);
    if (self && self->Leds)
        for (const TLEDs::TReadingItem& item : self->Leds->ReadingOrder())
            children.push_back(std::visit(THandleOf{}, item));
    return children;
}

} // namespace

LRESULT AnswerLedsWindowGetObject(HWND window, WPARAM wParam, LPARAM lParam)
{
    TAccessibleFacts facts;
    facts.Children = [window] { return ReadingOrder(window); };
    return AnswerGetObject(window, wParam, lParam, facts);
}
