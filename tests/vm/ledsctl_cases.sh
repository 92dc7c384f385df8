# ledsctl against uhid devices; sourced by cases.sh.

ROWS=0102040810204080

# ------------------------------------------------- before any matrix is there
begin "list, no matrix"
ctl list
want_status 1
want_err "no LED matrix found"
end_case

begin "--wait, a matrix plugged in meanwhile"
ledsctl fill --wait 60 >/tmp/wait.out 2>/tmp/wait.err &
waiter=$!
make_device waited matrix9 3 07c0 0140 "$D_MATRIX"
wait "$waiter"
status=$? err=$(cat /tmp/wait.err)
details+=("exit $status${err:+, stderr \"$err\"}")
want_status 0
want_received waited "$(expected_report matrix9 FFFFFFFFFFFFFFFF)"
destroy_device waited
end_case

# A matrix that goes the moment it is opened, then another plugged in: the
# first counts as not there (or it was served before it went), the command
# waits on and serves the second; never a refusal, never two matrices.
for round in 1 2 3; do
    begin "--wait, a matrix gone the moment it is opened, round $round"
    ledsctl set $ROWS --wait 60 >/tmp/wait.out 2>/tmp/wait.err &
    waiter=$!
    emu create flash "3" 07c0 0140 "$D_MATRIX" && emu vanish flash
    emu await-gone flash 20000
    make_device second matrix9 3 07c0 0141 "$D_MATRIX"
    wait "$waiter"
    status=$? err=$(cat /tmp/wait.err)
    details+=("exit $status${err:+, stderr \"$err\"}")
    want_status 0
    first=$(received flash) second_got=$(received second)
    details+=("flash ${first:-nothing}" "second ${second_got:-nothing}")
    report=$(expected_report matrix9 $ROWS)
    case "$first|$second_got|$err" in
        "$report||"*) details+=("served before it went") ;;
        "|$report|"*) details+=("counted as not there") ;;
        # The write returned in full as the device went, and so counts as
        # served; uhid handed it to no one (seen once in some ten runs).
        "|||") details+=("the kernel took the write as it went") ;;
        *) problem "wanted the report once, on one of the two" ;;
    esac
    destroy_device second
    emu destroy flash 2>/dev/null # when nothing opened it
    end_case
done

begin "--wait to its end, the only matrix gone the moment it is opened"
ledsctl clear --wait 3 >/tmp/wait.out 2>/tmp/wait.err &
waiter=$!
emu create flash "3" 07c0 0140 "$D_MATRIX" && emu vanish flash
emu await-gone flash 20000
wait "$waiter"
status=$? err=$(cat /tmp/wait.err)
details+=("exit $status${err:+, stderr \"$err\"}")
first=$(received flash)
details+=("flash ${first:-nothing}")
if [ -n "$first" ]; then
    [ "$first" = "$(expected_report matrix9 0000000000000000)" ] || problem "flash received the wrong report"
    want_status 0
else
    want_status 1
    want_err "no LED matrix found"
fi
emu destroy flash 2>/dev/null
end_case

# ------------------------------------------------------- the set of devices
make_device m9 matrix9 3 07c0 0140 "$D_MATRIX"
make_device m17 matrix17 3 07c0 0141 "$D_LONG_OUTPUT"
make_device num5 numbered5 3 07c0 0142 "$D_NUMBERED"
make_device m65 matrix65 3 07c0 0143 "$D_65"
make_device u81 none 3 07c0 0144 "$D_USAGE_81"
make_device p15f matrix9 3 07c0 015f "$D_MATRIX"
make_device p160 none 3 07c0 0160 "$D_MATRIX"
make_device vendor none 3 1234 0140 "$D_MATRIX"
make_device bt matrix9 5 07c0 0140 "$D_MATRIX"

# The list's first six fields: node, IDs, usage, report lengths, access.
list_line() { printf '%s\t%s\t%s\t%s\t%s\tok' "${NODE[$1]}" "$2" "$3" "$4" "$5"; }

begin "list"
ctl list
want_status 0
wanted=$( {
    list_line m9 07c0:0140 ff00:0080 9 9; echo
    list_line m17 07c0:0141 ff00:0080 9 17; echo
    list_line num5 07c0:0142 ff00:0080 9 9; echo
    list_line m65 07c0:0143 ff00:0080 9 65; echo
    list_line p15f 07c0:015f ff00:0080 9 9; echo
    list_line bt 07c0:0140 ff00:0080 9 9; echo
} | sort)
got=$(cut -f1-6 <<<"$out" | sort)
[ "$got" = "$wanted" ] || problem "listed \"$got\", wanted \"$wanted\""
details+=("$(tr '\t\n' ' |' <<<"$out")")
end_case

begin "list --all"
ctl list --all
want_status 0
for entry in "u81 07c0:0144 ff00:0081" "p160 07c0:0160 ff00:0080" "vendor 1234:0140 ff00:0080" "m9 07c0:0140 ff00:0080"; do
    read -r name ids usage <<<"$entry"
    grep -qP "^\Q${NODE[$name]}\E\t$ids\t$usage\t" <<<"$out" || problem "$name not listed as $ids $usage"
done
details+=("$(tr '\t\n' ' |' <<<"$out")")
end_case

for entry in "set $ROWS" "set 1 2 4 8 10 20 40 80|$ROWS" "clear|0000000000000000" "fill|FFFFFFFFFFFFFFFF"; do
    command=${entry%%|*}
    rows=${entry#*|}
    [ "$rows" = "$entry" ] && rows=${command#set }
    begin "$command, every matrix"
    ctl $command
    want_status 0
    want_every_matrix_got "$rows" 1
    end_case
done

begin "set --device, one matrix"
ctl set $ROWS --device "${NODE[m17]}"
want_status 0
for name in "${!NODE[@]}"; do
    if [ "$name" = m17 ]; then want_received m17 "$(expected_report matrix17 $ROWS)"; else want_received "$name"; fi
done
end_case

begin "set --device, the node of a device that is no matrix"
ctl set $ROWS --device "${NODE[u81]}"
want_status 2
want_err "is not an LED matrix"
want_every_matrix_got $ROWS 0
end_case

begin "set --device, a node that is not there"
ctl set $ROWS --device /dev/hidraw99
want_status 1
want_err "no LED matrix at /dev/hidraw99"
want_every_matrix_got $ROWS 0
end_case

begin "read, a report sent once the node is open"
emu input m9 8142241818244281
ctl read --device "${NODE[m9]}"
want_status 0
want_out "81 42 24 18 18 24 42 81"
emu opens m9
details+=("m9 opens and waiting reports after: $reply")
[ "$reply" = "0 0" ] || problem "m9 still open or its report not taken: $reply"
want_every_matrix_got $ROWS 0
end_case

begin "read, a numbered matrix's report"
emu input num5 050102040810204080
ctl read --device "${NODE[num5]}"
want_status 0
want_out "01 02 04 08 10 20 40 80"
end_case

begin "read, no report"
ctl read --device "${NODE[p15f]}" --timeout 300
want_status 1
want_err "sent no report within 300 ms"
want_out ""
end_case

begin "read --device, the node of a device that is no matrix"
ctl read --device "${NODE[p160]}" --timeout 300
want_status 2
want_err "is not an LED matrix"
end_case

# ------------------------------------------------------- the rule under udev
source /leds-vm/access_cases.sh

# ------------------------------------------------- a matrix gone mid-command
begin "read, the matrix gone while it waits for a report"
make_device goner matrix9 3 07c0 0150 "$D_MATRIX"
ledsctl read --device "${NODE[goner]}" --timeout 20000 >/tmp/read.out 2>/tmp/read.err &
reader=$!
emu await-open goner 20000
destroy_device goner
wait "$reader"
status=$? err=$(cat /tmp/read.err)
details+=("exit $status${err:+, stderr \"$err\"}")
want_status 1
want_err "gone"
want_no_err "I/O error"
end_case

begin "set, one matrix gone the moment it is opened, the others served"
make_device goner matrix9 3 07c0 0150 "$D_MATRIX"
emu vanish goner
ctl set $ROWS
got=$(received goner)
details+=("goner ${got:-nothing}")
unset "NODE[goner]"
want_every_matrix_got $ROWS 1
if [ -n "$got" ]; then
    details+=("served before it went")
    want_status 0
elif [ "$status" = 0 ] && [ -z "$err" ]; then
    # As in the --wait rounds: the write returned in full as it went.
    details+=("the kernel took the write as it went")
else
    want_status 4
    want_err "gone"
fi
end_case
