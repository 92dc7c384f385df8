# The window on an Xvfb in the machine, worked with xdotool as a user
# would, against the devices ledsctl_cases.sh left; sourced by cases.sh.

# Where things are in the form, its coordinates of a point inside.
led_x() { echo $((8 + 23 * $1 + 11)); }
led_y() { echo $((8 + 22 * $1 + 11)); }
field_y() { echo $((8 + 22 * $1 + 10)); }
FIELD_X=215 BUTTON_Y=212 CLEAR_ALL_X=32 SET_ALL_X=99 READ_X=166

export DISPLAY=:7 XDG_RUNTIME_DIR=/tmp/runtime-root
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
Xvfb :7 -screen 0 800x600x24 -nolisten tcp >/leds-vm/xvfb.log 2>&1 &
xvfb=$!
for ((i = 0; i < 200; i++)); do
    [ -S /tmp/.X11-unix/X7 ] && break
    sleep 0.1
done
QT_QPA_PLATFORM=xcb leds >/leds-vm/leds.log 2>&1 &
leds=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --name '^LEDs$' | head -n 1)
# The form is a window of its own inside, below the menu bar: the deepest
# of the window's children that is as large as the form.
form=
[ -z "$window" ] || form=$(xwininfo -tree -id "$window" | awk '/ 234x234\+/ {id = $1} END {print id}')

click_led() { xdotool mousemove --window "$form" "$(led_x "$1")" "$(led_y "$2")" click 1; }
click_button() { xdotool mousemove --window "$form" "$1" "$BUTTON_Y" click 1; }
# Types TEXT into row ROW's field in place of what it holds.
type_row() { xdotool mousemove --window "$form" "$FIELD_X" "$(field_y "$1")" click 1 key ctrl+a type "$2"; }
# The window sends on its own time: wait until each matrix has COUNT reports.
sent() { await_matrices "$1"; }
# A device plugged in or pulled out reaches the window through udev's
# monitor; the next click must come after the window has taken it in.
let_window_follow() { udevadm settle --timeout=30; sleep 2; }

begin "window: started on an Xvfb"
[ -n "$window" ] || problem "no window named LEDs (leds: $(tail -n 5 /leds-vm/leds.log | tr '\n' ' '))"
[ -z "$window" ] || [ -n "$form" ] || problem "no form of 234x234 in the window"
details+=("window ${window:-none}, form ${form:-none}")
emu await m9 1 1500 # start-up sends nothing
want_every_matrix_got 0000000000000000 0
end_case

if [ -n "$form" ]; then
    begin "window: a click on the LED at column 1, row 0"
    click_led 1 0
    sent 2
    want_every_matrix_got 0200000000000000 2
    end_case

    begin "window: 3c typed into row 2"
    type_row 2 3c
    sent 2
    details+=("one report a keystroke")
    for name in "${!NODE[@]}"; do
        report=$(expected_report "${KIND[$name]}" 0200030000000000)
        [ -n "$report" ] && report="$report $(expected_report "${KIND[$name]}" 02003c0000000000)"
        want_received "$name" $report
    done
    end_case

    begin "window: Set All"
    click_button $SET_ALL_X
    sent 1
    want_every_matrix_got FFFFFFFFFFFFFFFF 1
    end_case

    begin "window: Clear All"
    click_button $CLEAR_ALL_X
    sent 1
    want_every_matrix_got 0000000000000000 1
    end_case

    begin "window: Read, then a click sends what was read"
    for name in "${!NODE[@]}"; do
        case ${KIND[$name]} in
            numbered5) emu input "$name" 058142241818244281 ;;
            none) ;;
            *) emu input "$name" 8142241818244281 ;;
        esac
    done
    click_button $READ_X
    emu await m9 1 1500 # Read sends nothing
    want_every_matrix_got 8142241818244281 0
    click_led 0 0
    sent 2
    want_every_matrix_got 8042241818244281 2
    end_case

    begin "window: a matrix plugged in while it runs"
    make_device late matrix9 3 07c0 0150 "$D_MATRIX"
    let_window_follow
    click_led 7 7
    sent 2
    want_every_matrix_got 8042241818244201 2
    end_case

    begin "window: a matrix pulled out while it runs, the others served"
    destroy_device m17
    let_window_follow
    click_led 7 7
    sent 2
    want_every_matrix_got 8042241818244281 2
    want_received m17
    kill -0 "$leds" 2>/dev/null || problem "the window ended"
    end_case

    # The identity check against the real ioctls: udevd is stopped, so the
    # window's list still holds the matrix that went when the kernel gives
    # its node number to the next device; a click then must not reach that
    # device. Once udevd runs again the window follows as always.
    udevd=$(pidof systemd-udevd)
    for entry in "samematrix 07c0 matrix9 1 8040241818244281 8042241818244281" \
                 "othervendor 1234 none 2 8042201818244281 8042241818244281"; do
        read -r name vendor kind row stale_rows followed_rows <<<"$entry"
        begin "window: node number reused at once by another device ($name, vendor $vendor)"
        # The kernel gives a new device the lowest number free: hidraw0's
        # device (a matrix the window serves) goes.
        old_node=/dev/hidraw0 old=
        for n in "${!NODE[@]}"; do [ "${NODE[$n]}" = "$old_node" ] && old=$n; done
        if [ -z "$old" ]; then
            problem "no device at $old_node"
            end_case
            continue
        fi
        kill -STOP $udevd
        destroy_device "$old"
        KIND[$name]=$kind
        emu create "$name" 3 "$vendor" 0140 "$D_MATRIX"
        NODE[$name]=$(find_node "$name")
        details+=("$old at $old_node went, $name came at ${NODE[$name]}")
        [ "${NODE[$name]}" = "$old_node" ] || problem "the kernel gave $name ${NODE[$name]}, not $old_node"
        click_led "$row" "$row"
        # Every matrix the window knows of is sent the click; the new
        # device is not among them yet.
        for n in "${!NODE[@]}"; do
            [ "$n" = "$name" ] || [ "${KIND[$n]}" = none ] || emu await "$n" 2 5000
        done
        emu await "$name" 1 1000
        want_received "$name"
        want_received "$old"
        for n in "${!NODE[@]}"; do
            [ "$n" = "$name" ] && continue
            report=$(expected_report "${KIND[$n]}" "$stale_rows")
            want_received "$n" ${report:+$report $report}
        done
        kill -CONT $udevd
        let_window_follow
        click_led "$row" "$row"
        sent 2
        want_every_matrix_got "$followed_rows" 2
        end_case
    done
fi
kill "$leds" "$xvfb" 2>/dev/null
wait "$leds" "$xvfb" 2>/dev/null
