# The window against the USB gadgets, on an Xvfb of its own, worked with
# xdotool; sourced by usb_cases.sh after the ledsctl cases, u1 and u2 bound.

export DISPLAY=:8 XDG_RUNTIME_DIR=/tmp/runtime-root
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
Xvfb :8 -screen 0 800x600x24 -nolisten tcp >/leds-vm/xvfb-usb.log 2>&1 &
usb_xvfb=$!
for ((i = 0; i < 200; i++)); do
    [ -S /tmp/.X11-unix/X8 ] && break
    sleep 0.1
done
QT_QPA_PLATFORM=xcb leds >/leds-vm/leds-usb.log 2>&1 &
usb_leds=$!
usb_window=$(timeout 120 xdotool search --sync --onlyvisible --name '^LEDs$' | head -n 1)
usb_form=
[ -z "$usb_window" ] || usb_form=$(xwininfo -tree -id "$usb_window" | awk '/ 234x234\+/ {id = $1} END {print id}')

# await_usb_within NAME COUNT SECONDS: as await_usb, with a bound of its own.
await_usb_within() {
    local file=/tmp/hidg-$1.0 count=$2 deadline=$((SECONDS + $3))
    while [ "$(wc -l <"$file")" -lt "$count" ] && [ "$SECONDS" -le "$deadline" ]; do sleep 0.05; done
}

begin "usb: the window, one matrix stalled: every click serves the other at once"
if [ -z "$usb_form" ]; then
    problem "no window with its form (leds: $(tail -n 5 /leds-vm/leds-usb.log | tr '\n' ' '))"
else
    stall_gadget u1
    fill_queue u1
    usb_received u2 >/dev/null
    # Three clicks in a row on LEDs 0, 1 and 2 of row 0: two reports each.
    for column in 0 1 2; do
        xdotool mousemove --window "$usb_form" $((8 + 23 * column + 11)) 19 click 1
    done
    # A report held up by the stalled matrix waits out usbhid's 5 s: the six
    # would take half a minute. All six within 15 s (a bound that a loaded
    # machine under TCG keeps well inside) means none was.
    await_usb_within u2 6 15
    want_usb_received u2 0100000000000000 0100000000000000 0300000000000000 0300000000000000 \
        0700000000000000 0700000000000000
    kill -0 "$usb_leds" 2>/dev/null || problem "the window is gone"
    resume_gadget u1
    usb_received u1 >/dev/null
fi
end_case

kill "$usb_leds" "$usb_xvfb" 2>/dev/null
wait "$usb_leds" "$usb_xvfb" 2>/dev/null
