#!/bin/sh
# The program as AT-SPI shows it to a screen reader: on an Xvfb of its
# own, a D-Bus session with the accessibility bus, the program with Qt's
# bridge on, and the check through pyatspi. Run under umockdev-wrapper,
# so the program sees no device of this machine. The program opens three
# frames, the first blank, the last held 250 ms.
#   check_atspi.sh PROGRAM CHECK.py
set -eu
program=$1
check=$2
work=$(mktemp -d)
printf '00 00 00 00 00 00 00 00\n01 00 00 00 00 00 00 00\n02 00 00 00 00 00 00 00 @250\n' >"$work/three.ledplay"
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb could not be started: skipped"; exit 77; }
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 HOME="$work"
# The bus launcher and what it starts keep no output of ours open: the
# test ends when the check does.
dbus-run-session -- sh -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    launcher=$!
    "$1" "$3" 2>/dev/null &
    app=$!
    status=0
    timeout 120 /usr/bin/python3 "$2" "$(basename "$1")" || status=$?
    kill $app $launcher 2>/dev/null
    wait
    exit $status' check "$program" "$check" "$work/three.ledplay" 2>/dev/null
