#!/usr/bin/env bash
# Builds the Debian package from the build folder and has lintian judge it:
# no error and no warning. Pedantic and informational tags are shown, not
# failed on.
#   check_lintian.sh BUILD_DIR
set -euo pipefail
build=$1
command -v lintian >/dev/null || { echo "lintian is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
deb=$(ls "$work"/leds_*_*.deb)
# lintian warns on stderr when run as root, which a build machine may be.
status=0
tags=$(lintian --pedantic --display-info --display-experimental --fail-on error,warning "$deb" \
    2> >(grep -v 'running with root privileges is not recommended' >&2)) || status=$?
[ -z "$tags" ] || echo "$tags"
if [ "$status" -ne 0 ]; then
    echo "lintian failed (status $status)"
    exit 1
fi
echo "lintian: no error, no warning in $(basename "$deb")"
