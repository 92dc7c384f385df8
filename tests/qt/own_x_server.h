#pragma once

#include "tests/support/xvfb_server.h"

#include <QApplication>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

// Runs the test object `Test` on an Xvfb of the test's own through Qt's
// xcb platform: real windows, and input that goes through the X server.
// 77 (skipped) where no Xvfb can be started.
template <typename Test> int RunOnOwnXServer(int argc, char* argv[])
{
    const XvfbServer server("800x600x24");
    if (server.Display().empty()) {
        std::fprintf(stderr, "Xvfb could not be started: skipped\n");
        return 77;
    }
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
