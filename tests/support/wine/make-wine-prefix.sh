#!/bin/sh
# Makes the Wine prefix the Windows tests run on, once per build folder:
# no network, no prompts, and winebus reading hidraw nodes through udev
# (Wine 8 starts its udev bus only with SDL switched off).
set -eu
prefix=$1
[ -f "$prefix/.leds-ready" ] && exit 0
wine_dir=/usr/lib/wine
[ -x "$wine_dir/wine64" ] || { echo "wine64 is not installed"; exit 77; }
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
# A machine under load can fail a first boot (the server's start times
# out): a second try on a clean folder is given before the tests fail.
for attempt in 1 2; do
    rm -rf "$prefix"
    mkdir -p "$prefix"
    "$wine_dir/wineserver" -k 2>/dev/null || true
    if "$wine_dir/wine64" wineboot --init &&
        "$wine_dir/wine64" reg add 'HKLM\System\CurrentControlSet\Services\winebus' /v 'Enable SDL' /t REG_DWORD /d 0 /f &&
        "$wine_dir/wineserver" -w; then
        touch "$prefix/.leds-ready"
        exit 0
    fi
    echo "making the Wine prefix failed (attempt $attempt)"
done
exit 1
