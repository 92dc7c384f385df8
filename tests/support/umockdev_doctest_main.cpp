// The main() of a doctest test that needs umockdev: a process not run under
// it exits 77, which CTest reports as skipped, and never passes silently.

#include "tests/support/fake_hidraw.h"

#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

int main(int argc, char* argv[])
{
    if (!FakeHidraw::InMockEnvironment()) {
        std::fprintf(stderr, "not under umockdev-wrapper: skipped\n");
        return 77;
    }
    return doctest::Context(argc, argv).run();
}
