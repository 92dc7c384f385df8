// The platform's own loop (poll(2) on Linux, the message queue on Windows)
// runs timed calls in the order they fall due, not one that was dropped,
// and lets a call arm the next or drop itself.

#include "loops/runnable_event_loop.h"

#include <doctest/doctest.h>

#include <memory>
#include <string>

using std::chrono::milliseconds;

TEST_CASE("timed calls run in the order they are due; a dropped one never runs")
{
    const auto loop = loops::CreatePlatformEventLoop();
    std::string ran;
    auto late = loop->CallAfter(milliseconds(60), [&] { ran += 'c'; });
    auto early = loop->CallAfter(milliseconds(5), [&] { ran += 'a'; });
    auto dropped = loop->CallAfter(milliseconds(20), [&] { ran += 'x'; });
    REQUIRE(late);
    REQUIRE(early);
    REQUIRE(dropped);
    dropped.reset();
    // The middle one arms another from inside its call, and drops itself.
    std::unique_ptr<loops::EventLoop::Timer> chained;
    std::unique_ptr<loops::EventLoop::Timer> middle;
    middle = loop->CallAfter(milliseconds(30), [&] {
        ran += 'b';
        middle.reset();
        chained = loop->CallAfter(milliseconds(5), [&] { ran += 'B'; });
    });
    CHECK(ran.empty()); // never from inside CallAfter
    CHECK(loop->RunUntil([&] { return ran.size() == 4; }, milliseconds(5000)));
    CHECK(ran == "abBc");
}
