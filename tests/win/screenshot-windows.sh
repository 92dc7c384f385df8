#!/bin/sh
# Makes docs/screenshot-windows.png: leds.exe under Wine on an Xvfb of its
# own, a heart typed into the row fields, the client area captured.
#   screenshot-windows.sh WINDOWS_BUILD_DIR OUTPUT.png
set -eu
build=$(cd "$1" && pwd)
output=$2
wine_tools=$(cd "$(dirname "$0")/../support/wine" && pwd)
export WINEPREFIX="$build/wineprefix"
"$wine_tools/make-wine-prefix.sh" "$WINEPREFIX"
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" HOME="$work"
"$wine_tools/wine-run" "$build/win/leds.exe" &
program=$!
window=
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^LEDs$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
xdotool windowfocus --sync "$window"
# Focus starts in row 1's field, its text selected; Tab selects the next.
for row in 00 66 FF FF 7E 3C 18 00; do
    xdotool type --delay 60 "$row"
    xdotool key Tab
done
xdotool key shift+Tab # no focus frame on a push button in the picture
sleep 1
import -window "$window" "$output"
xdotool key alt+F4
wait "$program"
echo "wrote $output"
