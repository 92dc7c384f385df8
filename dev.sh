#!/usr/bin/env bash
# Sets up a Debian 12 machine for the program, builds it, and then:
#   run          starts it
#   test         runs every test, the Windows build's under Wine too
#   reliability  runs the tests under AddressSanitizer and UBSan, the widget
#                tests under valgrind, the descriptor fuzzer for a minute and
#                the file formats' fuzzer for ten seconds a format
#   bench        prints the benchmark figures
#   screenshot-windows  remakes docs/screenshot-windows.png under Wine
# Installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")"

# qt6-qpa-plugins: Qt's X11 platform, which the window needs on a desktop.
RUN_PACKAGES=(build-essential cmake pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev libudev-dev)
# The pictures' decoders and encoders: PNG, GIF, JPEG.
RUN_PACKAGES+=(libspng-dev libgif-dev libturbojpeg0-dev)
# file and dpkg-dev: CPack's Debian generator and its shlibdeps; udev: udevadm for the rule's test.
# at-spi2-core, python3-pyatspi and dbus: the LEDs as a screen reader reads them. lintian judges the package.
TEST_PACKAGES=(doctest-dev umockdev libumockdev-dev xvfb appstream desktop-file-utils file dpkg-dev udev
    at-spi2-core python3-pyatspi dbus lintian)
TEST_PACKAGES+=(debootstrap qemu-system-x86 e2fsprogs) # tests/vm: a Debian 12 root booted with qemu
# The Windows side: cross-compiled with MinGW-w64, tested under Wine.
# xdotool works the window under Wine, ImageMagick reads what it shows;
# fonts-wine has "MS Sans Serif"; nsis, librsvg2-bin and icoutils make the
# installer and the programs' icon; xauth is what xvfb-run needs (only a
# Recommends of xvfb).
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine xdotool imagemagick fonts-wine
    nsis librsvg2-bin icoutils xauth)
RELIABILITY_PACKAGES=(valgrind clang libclang-rt-14-dev)
BENCH_PACKAGES=(libhidapi-dev libxdamage-dev)

usage() { echo "usage: $0 run|test|reliability|bench|screenshot-windows" >&2; exit 2; }
[ $# -eq 1 ] || usage
case "$1" in
    run) packages=("${RUN_PACKAGES[@]}") ;;
    test) packages=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}") ;;
    reliability) packages=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${RELIABILITY_PACKAGES[@]}") ;;
    bench) packages=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${BENCH_PACKAGES[@]}") ;;
    screenshot-windows) packages=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}") ;;
    *) usage ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

jobs=${JOBS:-$(nproc)} # JOBS caps the parallel build and test jobs
# The program alone needs none of the test packages.
testing=ON
[ "$1" != run ] || testing=OFF
cmake --preset default -DBUILD_TESTING="$testing"
cmake --build --preset default --parallel "$jobs"

case "$1" in
    run)
        exec build/qt/leds
        ;;
    test)
        # Every side runs, whatever an earlier one did; the command fails if any did.
        failed=()
        ctest --preset default --parallel "$jobs" || failed+=(Linux)
        # The Windows build's device tests run the Linux build's wine-hid-host.
        { cmake --preset windows && cmake --build --preset windows --parallel "$jobs" &&
            ctest --preset windows; } || failed+=(Windows)
        if [ ${#failed[@]} -gt 0 ]; then
            echo "dev.sh test: the ${failed[*]} tests failed" >&2
            exit 1
        fi
        ;;
    reliability)
        cmake --preset sanitize
        cmake --build --preset sanitize --parallel "$jobs"
        ctest --preset sanitize --parallel "$jobs"
        ctest --preset valgrind --parallel "$jobs"
        cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DLEDS_FUZZ=ON -DBUILD_TESTING=OFF \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo
        cmake --build build-fuzz --target report_descriptor_fuzzer --parallel "$jobs"
        corpus=$(mktemp -d)
        trap 'rm -rf "$corpus"' EXIT
        cp fuzz/corpus/* "$corpus"
        build-fuzz/fuzz/report_descriptor_fuzzer -max_total_time=60 -print_final_stats=1 "$corpus"
        # The file formats' readers, briefly each (the README has the long run).
        cmake --build build-fuzz --target file_format_fuzzer --parallel "$jobs"
        for format in fuzz/formats/*/; do
            format=$(basename "$format")
            rm -rf "$corpus" && mkdir "$corpus" && cp "fuzz/formats/$format"/* "$corpus"
            LEDS_FUZZ_FORMAT=$format build-fuzz/fuzz/file_format_fuzzer -max_total_time=10 "$corpus"
        done
        ;;
    bench)
        build/bench/animation-bench
        exec umockdev-wrapper build/bench/leds-bench
        ;;
    screenshot-windows)
        cmake --preset windows
        cmake --build --preset windows --parallel "$jobs" --target leds
        exec tests/win/screenshot-windows.sh build-windows docs/screenshot-windows.png
        ;;
esac
