#include "win/leds_window_accessible.h"

#include "win/accessible_proxy.h"
#include "win/leds_window.h"
#include "win/window_object.h"

#include <vector>

namespace win {

namespace {

std::vector<HWND> ReadingOrder(HWND window)
{
    // The object may outlive the window's object: ask the window each time.
    const LedsWindow* self = WindowObject<LedsWindow>(window);
    return self ? self->ReadingOrder() : std::vector<HWND>();
}

} // namespace

LRESULT AnswerLedsWindowGetObject(HWND window, WPARAM wParam, LPARAM lParam)
{
    AccessibleFacts facts;
    facts.Children = [window] { return ReadingOrder(window); };
    return AnswerGetObject(window, wParam, lParam, facts);
}

} // namespace win
