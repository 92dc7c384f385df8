#!/usr/bin/env bash
# Sets up a Debian 12 machine for the program, builds it, and then starts
# it ("run") or runs every test ("test"). Installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")"

RUN_PACKAGES=(build-essential cmake pkg-config qt6-base-dev libgl-dev libudev-dev)
TEST_PACKAGES=(umockdev libumockdev-dev xvfb appstream desktop-file-utils)

usage() { echo "usage: $0 run|test" >&2; exit 2; }
[ $# -eq 1 ] || usage
case "$1" in
    run) packages=("${RUN_PACKAGES[@]}") ;;
    test) packages=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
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

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)"

case "$1" in
    run) exec build/app/leds ;;
    test) cd build && exec ctest --output-on-failure --parallel "$(nproc)" ;;
esac
