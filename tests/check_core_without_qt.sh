#!/usr/bin/env bash
# The core (device/, animation/, editor/, glyph/, loops/' interface) and its tests
# configure, build and pass with no Qt anywhere on their include paths, and
# so do the Linux backend's own cases where umockdev is installed.
set -euo pipefail
source_dir=$1 build_dir=$2
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
cmake -S "$source_dir" -B "$build_dir" -DLEDS_QT=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
tests=(test_core)
targets=$(cmake --build "$build_dir" --target help)
if grep -qw test_hidraw_device_list <<<"$targets"; then
    tests+=(test_hidraw_device_list)
else
    echo "umockdev is not installed: the Linux backend's cases are left out here"
fi
cmake --build "$build_dir" --target "${tests[@]}" -j "$jobs" >/dev/null
flags=("$build_dir/device/CMakeFiles" "$build_dir/animation/CMakeFiles" "$build_dir/editor/CMakeFiles" "$build_dir/tests/CMakeFiles/test_core.dir")
[ ${#tests[@]} -eq 1 ] || flags+=("$build_dir/tests/device/linux/CMakeFiles")
if grep -rqi 'qt6' "${flags[@]}"; then
    echo "Qt reached the core's build flags"; exit 1
fi
pattern=$(IFS='|'; echo "${tests[*]}")
ctest --test-dir "$build_dir" -R "^($pattern)\$" --output-on-failure --no-tests=error
