#!/usr/bin/env bash
# The core (device/ and editor/) and its tests configure, build and pass
# with no Qt anywhere on the include path.
set -euo pipefail
source_dir=$1 build_dir=$2
cmake -S "$source_dir" -B "$build_dir" -DLEDS_QT=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --target test_core -j "$(nproc)" >/dev/null
if grep -rqi 'qt6' "$build_dir/device/CMakeFiles" "$build_dir/editor/CMakeFiles" "$build_dir/tests/CMakeFiles/test_core.dir"; then
    echo "Qt reached the core's build flags"; exit 1
fi
"$build_dir/tests/test_core"
