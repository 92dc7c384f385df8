#!/usr/bin/env bash
# The menu entry's StartupWMClass is the class the running window carries
# on X, exactly, so that a dock matches the window to its entry. The
# program runs on an Xvfb of its own.
#   check_window_class.sh PROGRAM DESKTOP_FILE
set -euo pipefail
program=$1
entry=$2
for tool in Xvfb xdotool python3; do
    command -v $tool >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
expected=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$expected" ] || { echo "the menu entry has no StartupWMClass"; exit 1; }

work=$(mktemp -d)
trap 'kill $app $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
app=
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb could not be started: skipped"; exit 77; }
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb HOME="$work"
"$program" >/dev/null 2>&1 &
app=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^LEDs$' | head -n1) || true
[ -n "$window" ] || { echo "no window titled LEDs appeared"; exit 1; }

# WM_CLASS holds the instance and the class name; docks look at either,
# and xdotool matches them only without regard to case.
read -r instance class < <(python3 - "$window" <<'PY'
import ctypes, ctypes.util, sys
x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
class ClassHint(ctypes.Structure):
    _fields_ = [("res_name", ctypes.c_char_p), ("res_class", ctypes.c_char_p)]
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XGetClassHint.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ClassHint)]
display = x11.XOpenDisplay(None)
hint = ClassHint()
if not display or not x11.XGetClassHint(display, int(sys.argv[1]), ctypes.byref(hint)):
    sys.exit("no WM_CLASS")
print(hint.res_name.decode(), hint.res_class.decode())
PY
)
if [ "$instance" != "$expected" ] || [ "$class" != "$expected" ]; then
    echo "the window's WM_CLASS is \"$instance\", \"$class\"; the menu entry says StartupWMClass=$expected"
    exit 1
fi
echo "WM_CLASS \"$instance\", \"$class\" matches StartupWMClass=$expected"
