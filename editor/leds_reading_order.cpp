// The order in which assistive technology reads the form.

#include "leds.h"

std::vector<TLEDs::TReadingItem> TLEDs::ReadingOrder() const
{
    std::vector<TReadingItem> order;
    for (int r = 0; r < led_report::kRows; ++r) {
        for (int c = 0; c < led_report::kColumns; ++c)
            order.emplace_back(Buttons[c][r]);
        order.emplace_back(Edits[r]);
    }
    for (TPushButtonControl* button : {ClearAll, SetAll, Read})
        order.emplace_back(button);
    return order;
}
