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
# file: what CPack's Debian generator needs beside dpkg-dev (which
# build-essential brings), so that the package builds after either command.
RUN_PACKAGES=(build-essential cmake pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev libudev-dev file)
# The pictures' decoders and encoders: PNG, GIF, JPEG.
RUN_PACKAGES+=(libspng-dev libgif-dev libturbojpeg0-dev)
# dpkg-dev: the package's shlibdeps; udev: udevadm for the rule's test.
# at-spi2-core, python3-pyatspi and dbus: the LEDs as a screen reader reads them. lintian judges the package.
TEST_PACKAGES=(doctest-dev umockdev libumockdev-dev xvfb appstream desktop-file-utils file dpkg-dev udev
    at-spi2-core python3-pyatspi dbus lintian)
TEST_PACKAGES+=(debootstrap qemu-system-x86 e2fsprogs) # tests/vm: a Debian 12 root booted with qemu
# The Windows side: cross-compiled with MinGW-w64; nsis, librsvg2-bin and
# icoutils make the installer and the programs' icon. This is all the
# Windows build by hand needs (README, "The Windows build"), with
# -DBUILD_TESTING=OFF.
WINDOWS_BUILD_PACKAGES=(cmake make g++-mingw-w64-x86-64-posix mingw-w64-tools nsis librsvg2-bin icoutils)
# Its tests, under Wine: xdotool works the window, ImageMagick reads what it
# shows; fonts-wine has "MS Sans Serif"; xauth is what xvfb-run needs (only
# a Recommends of xvfb).
WINDOWS_PACKAGES=("${WINDOWS_BUILD_PACKAGES[@]}" wine64 wine xdotool imagemagick fonts-wine xauth)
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

# CTest shows a skipped test as "Skipped" alone: this prints the line the
# test gave, which says what it needs. $1: the build folder, whose
# ctest.out holds CTest's output.
say_skipped() {
    local name
    [ -f "$1/ctest.out" ] || return 0
    for name in $(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$1/ctest.out"); do
        awk -v name="$name" '$0 == "Testing: " name || $0 ~ "/[0-9]+ Testing: " name "$" { on = 1 }
            on && /^Output:/ { getline; out = 1; next }
            out && /^<end of output>/ { print last; exit }
            out { last = $0 }' "$1/Testing/Temporary/LastTest.log" |
            sed "s|^|dev.sh test: $name: |"
    done
}

jobs=${JOBS:-$(nproc)} # JOBS caps the parallel build and test jobs
# The program alone needs none of the test packages.
testing=ON
[ "$1" != run ] || testing=OFF
cmake --preset default -DBUILD_TESTING="$testing"
cmake --build --preset default --parallel "$jobs"

case "$1" in
    run)
        # Qt's own words for a missing display ("Reinstalling the application
        # may fix this problem") would send a newcomer the wrong way.
        if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
            echo "dev.sh run: built, but no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
            echo "Run it in a desktop session, or with ssh -X from one; or on a virtual display:" >&2
            echo "xvfb-run -a build/qt/leds (apt install xvfb xauth)." >&2
            exit 1
        fi
        exec build/qt/leds
        ;;
    test)
        # Every side runs, whatever an earlier one did; the command fails if any did.
        failed=()
        ctest --preset default --parallel "$jobs" | tee build/ctest.out || failed+=(Linux)
        say_skipped build
        # The Windows build's device tests run the Linux build's wine-hid-host.
        { cmake --preset windows && cmake --build --preset windows --parallel "$jobs" &&
            ctest --preset windows | tee build-windows/ctest.out; } || failed+=(Windows)
        say_skipped build-windows
        if [ ${#failed[@]} -gt 0 ]; then
            echo "dev.sh test: the ${failed[*]} tests failed" >&2
            exit 1
        fi
        ;;
    reliability)
        # Every step runs that can, whatever an earlier one did; the rest is
        # named at the end, and the command fails if any failed.
        failed=()
        skipped=()
        if cmake --preset sanitize && cmake --build --preset sanitize --parallel "$jobs"; then
            ctest --preset sanitize --parallel "$jobs" || failed+=("the sanitized tests")
        else
            failed+=("the sanitized build")
            skipped+=("the sanitized tests")
        fi
        ctest --preset valgrind --parallel "$jobs" || failed+=("the valgrind tests")
        if cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DLEDS_FUZZ=ON -DBUILD_TESTING=OFF \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
            cmake --build build-fuzz --target report_descriptor_fuzzer --parallel "$jobs"; then
            corpus=$(mktemp -d)
            trap 'rm -rf "$corpus"' EXIT
            cp fuzz/corpus/* "$corpus"
            build-fuzz/fuzz/report_descriptor_fuzzer -max_total_time=60 -print_final_stats=1 "$corpus" ||
                failed+=("the descriptor fuzzer")
        else
            failed+=("the descriptor fuzzer's build")
            skipped+=("the descriptor fuzzer")
        fi
        # The file formats' readers, briefly each (the README has the long run).
        if [ -d build-fuzz ] && cmake --build build-fuzz --target file_format_fuzzer --parallel "$jobs"; then
            corpus=${corpus:-$(mktemp -d)}
            trap 'rm -rf "$corpus"' EXIT
            for format in fuzz/formats/*/; do
                format=$(basename "$format")
                rm -rf "$corpus" && mkdir "$corpus" && cp "fuzz/formats/$format"/* "$corpus"
                LEDS_FUZZ_FORMAT=$format build-fuzz/fuzz/file_format_fuzzer -max_total_time=10 "$corpus" ||
                    failed+=("the $format reader's fuzzer")
            done
        else
            failed+=("the file formats' fuzzer's build")
            skipped+=("the file formats' fuzzer")
        fi
        [ ${#skipped[@]} -eq 0 ] || printf 'dev.sh reliability: not run: %s\n' "${skipped[@]}" >&2
        if [ ${#failed[@]} -gt 0 ]; then
            printf 'dev.sh reliability: failed: %s\n' "${failed[@]}" >&2
            exit 1
        fi
        ;;
    bench)
        build/bench/animation-bench
        build/bench/picture-bench
        exec umockdev-wrapper build/bench/leds-bench
        ;;
    screenshot-windows)
        cmake --preset windows
        cmake --build --preset windows --parallel "$jobs" --target leds
        exec tests/win/screenshot-windows.sh build-windows docs/screenshot-windows.png
        ;;
esac
