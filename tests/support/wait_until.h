#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

// Runs the event loop until `done()` holds, for at most `ms` milliseconds.
// Returns as soon as an event makes it true, with no sleep in between.
template <typename Predicate> bool WaitUntil(Predicate done, int ms = 2000)
{
    QDeadlineTimer deadline(ms);
    QTimer wake; // keeps the wait bounded when no event comes
    wake.start(20);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
