# ledsctl against USB HID gadgets; sourced by usb_cases.sh. Each
# gadget's recorder shows the reports without the ID 0 byte, as USB
# carries them.

ROWS=0102040810204080
R=$(usb_report $ROWS)

# Fills the stalled gadget's queue: writes on one descriptor until one
# waits out usbhid's time-out (5 s); then the gadget holds all it can and
# no write is in flight, so the next write to it is the one that waits.
fill_queue() {
    perl -e 'open(my $f, "+<", $ARGV[0]) or die; for (1 .. 32) { defined syswrite($f, pack("C9", (0) x 9)) or exit 0 } exit 1' \
        "${NODE[$1]}" || problem "$1 took every write while stalled"
}

make_gadget u1 matrix 0140 dummy_udc.0 "$D_MATRIX" || echo "FAIL usb: gadget u1 not made" >>"$results"
make_gadget u2 matrix 0141 dummy_udc.1 "$D_MATRIX" 1 || echo "FAIL usb: gadget u2 (SET_REPORT only) not made" >>"$results"
make_gadget u3 none 0160 dummy_udc.2 "$D_MATRIX" || echo "FAIL usb: gadget u3 not made" >>"$results"
echo "usb nodes: u1 ${NODE[u1]:-none} u2 ${NODE[u2]:-none} u3 ${NODE[u3]:-none}" >&2

begin "usb: list, the two matrices and not the other product"
ctl list
want_status 0
for name in u1 u2; do
    grep -q "^${NODE[$name]}	07c0:014[01]	ff00:0080	9	9	ok" <<<"$out" || problem "$name not listed as a matrix"
done
! grep -q "^${NODE[u3]}	" <<<"$out" || problem "u3 (0160) listed"
details+=("$(tr '\t\n' ' |' <<<"$out")")
end_case

begin "usb: set as root, interrupt OUT and SET_REPORT alike"
ctl set $ROWS
want_status 0
await_usb u1 1; await_usb u2 1
want_usb_received u1 "$R"
want_usb_received u2 "$R"
want_usb_received u3
end_case

begin "usb: the rule's ACLs"
for name in u1 u2 u3; do
    acl=$(getfacl --omit-header --absolute-names "${NODE[$name]}" 2>&1 | grep '^user:seat:' || true)
    details+=("$name ${acl:-no ACL for seat}")
    case $name in
        u3) [ -z "$acl" ] || problem "u3 (0160) gives seat an ACL" ;;
        *) [ "$acl" = "user:seat:rw-" ] || problem "$name gives seat no rw- ACL" ;;
    esac
done
end_case

begin "usb: set as the seat's user"
run_as seat ledsctl set FF00FF00FF00FF00
want_status 0
await_usb u1 1; await_usb u2 1
want_usb_received u1 ff00ff00ff00ff00
want_usb_received u2 ff00ff00ff00ff00
want_usb_received u3
end_case

begin "usb: read, a report sent while it waits"
ledsctl read --device "${NODE[u1]}" --timeout 5000 >/tmp/read.out 2>/tmp/read.err &
reader=$!
# usbhid drops what comes in the first moments after an open: send until the reader has it.
( while kill -0 "$reader" 2>/dev/null; do
      printf '\x18\x3c\x7e\xff\xff\x7e\x3c\x18' >"$(hidg_of u1)"; sleep 0.1
  done ) &
feeder=$!
wait "$reader"
status=$? out=$(cat /tmp/read.out) err=$(cat /tmp/read.err)
kill "$feeder" 2>/dev/null; wait "$feeder" 2>/dev/null
details+=("exit $status${err:+, stderr \"$err\"}")
want_status 0
want_out "18 3C 7E FF FF 7E 3C 18"
end_case

begin "usb: the stalled endpoint: set serves the other matrix at once, the stalled one timed out"
stall_gadget u1
# Its queue takes a few reports before the endpoint NAKs.
fill_queue u1
start_ms=$(date +%s%3N)
ledsctl set 00000000000000AA >/tmp/set.out 2>/tmp/set.err &
setter=$!
await_usb u2 1
u2_ms=$(( $(date +%s%3N) - start_ms ))
# u2 has its report while set still waits for u1's (usbhid gives up after
# 5 s): the stalled matrix did not hold it up.
kill -0 "$setter" 2>/dev/null || problem "u2 got its report only once set was over"
wait "$setter"
status=$? err=$(cat /tmp/set.err)
took=$(( $(date +%s%3N) - start_ms ))
details+=("exit $status${err:+, stderr \"$err\"}")
figure="set with one matrix stalled: the other had its report after $u2_ms ms, set ended after $took ms"
details+=("$figure")
echo "usb figure: $figure" >&2
want_status 4
want_err "${NODE[u1]}: write failed: timed out"
want_usb_received u2 00000000000000aa
resume_gadget u1
usb_received u1 >/dev/null
end_case

# The frames of the play cases: 40 of them, the first row counting up.
: >/tmp/frames
wanted=()
for i in $(seq 1 40); do
    printf '%02X 00 00 00 00 00 00 00\n' "$i" >>/tmp/frames
    wanted+=("$(printf '%02x00000000000000' "$i")")
done
# frames_missed NAME: how many of the wanted frames the gadget's function 0
# did not receive, in $missing; a problem if what it got is out of order.
frames_missed() {
    local got word next=0
    got=$(usb_received "$1" 0)
    details+=("$1.0 $got")
    missing=0
    read -ra got_words <<<"$got"
    for word in "${got_words[@]}"; do
        while [ "$next" -lt "${#wanted[@]}" ] && [ "${wanted[$next]}" != "$word" ]; do
            missing=$((missing + 1)) next=$((next + 1))
        done
        [ "$next" -lt "${#wanted[@]}" ] || { problem "$1 received $word out of order"; break; }
        next=$((next + 1))
    done
    missing=$((missing + ${#wanted[@]} - next))
}

begin "usb: the stalled endpoint: a 20 fps play serves the other matrix every frame"
stall_gadget u1
fill_queue u1
ledsctl play /tmp/frames --interval 50 >/tmp/play.out 2>/tmp/play.err &
player=$!
# The last frame came while the play still waits for u1's frames to time out.
deadline=$((SECONDS + 10))
until grep -q "^${wanted[-1]}\$" /tmp/hidg-u2.0 || [ "$SECONDS" -gt "$deadline" ]; do sleep 0.05; done
kill -0 "$player" 2>/dev/null || problem "u2 got the last frame only once the play was over"
wait "$player"
status=$? err=$(cat /tmp/play.err)
details+=("exit $status${err:+, stderr \"$err\"}")
want_status 4
want_err "${NODE[u1]}: write failed: timed out"
# How many frames the play skipped is a figure (one, while the play opens
# the matrices under TCG, on a quiet machine), not a check: a loaded
# machine skips more by the schedule's rule. What is checked is that the
# stalled matrix did not hold the other: held for usbhid's 5 s, it would
# get the first frame and the last of a 2 s play and hardly any between.
frames_missed u2
details+=("u2 missed $missing of ${#wanted[@]}")
[ "$missing" -lt 10 ] || problem "u2 missed $missing of the ${#wanted[@]} frames"
resume_gadget u1
usb_received u1 >/dev/null
end_case

# How long a report to the healthy matrix takes, both nodes open, while one
# to the stalled matrix is in flight by HIDIOCSOUTPUT (as the program sends):
# by HIDIOCSOUTPUT and by write(2), one call each, then an open and close of
# the healthy node; and each with nothing stalled. hidraw (6.1) sends under
# its lock over all nodes taken shared, and opens and closes under it taken
# whole. A figure, not a check (bench/usb_stall.sh prints it): what is
# checked is that every report arrives.
# probe HEALTHY OTHER ID1 ID2: prints the ioctl's, the write's and the
# open and close's milliseconds on HEALTHY, and how long the child's report
# to OTHER took, which it sends by the ioctl meanwhile.
probe() {
    # The root's perl has no Time::HiRes: CLOCK_MONOTONIC by clock_gettime (228 on x86-64).
    perl -e '
        sub ms { my $ts = "\0" x 16; syscall(228, 1, $ts) == 0 or die; my ($s, $ns) = unpack("q2", $ts); $s * 1000 + $ns / 1e6 }
        open(my $h, "+<", $ARGV[0]) or die; open(my $o, "+<", $ARGV[1]) or die;
        pipe(my $from_child, my $to_child) or die;
        my $pid = fork() // die;
        if ($pid == 0) {
            my $t = ms(); ioctl($o, 0xC009480B, pack("C9", (0) x 9)); printf $to_child "%.1f\n", ms() - $t; exit 0
        }
        close $to_child;
        select(undef, undef, undef, 0.5);
        my $t = ms(); ioctl($h, 0xC009480B, pack("C9", (0) x 8, hex($ARGV[2]))) or die; my $ioctl = ms() - $t;
        $t = ms(); syswrite($h, pack("C9", (0) x 8, hex($ARGV[3]))) == 9 or die; my $write = ms() - $t;
        $t = ms(); open(my $again, "+<", $ARGV[0]) or die; close $again; my $reopen = ms() - $t;
        my $child = <$from_child>; chomp $child;
        waitpid($pid, 0);
        printf "%.1f %.1f %.1f %s\n", $ioctl, $write, $reopen, $child;' "$@"
}
begin "usb: probe, the healthy matrix while the stalled one's report waits"
read -r alone_ioctl alone_write alone_open alone_child < <(probe "${NODE[u2]}" "${NODE[u1]}" 0xB1 0xB2)
usb_received u1 >/dev/null
stall_gadget u1
fill_queue u1
read -r stalled_ioctl stalled_write stalled_open stalled_child < <(probe "${NODE[u2]}" "${NODE[u1]}" 0xB3 0xB4)
figure="the healthy matrix, both open: alone ${alone_ioctl:-?} ms by HIDIOCSOUTPUT, ${alone_write:-?} ms by write(2), ${alone_open:-?} ms to open and close it (the other's report ${alone_child:-?} ms); with the other's report stalled ${stalled_ioctl:-?} ms by HIDIOCSOUTPUT, ${stalled_write:-?} ms by write(2), ${stalled_open:-?} ms to open and close it (the other's report ${stalled_child:-?} ms)"
details+=("$figure")
echo "usb figure: $figure" >&2
# Checked: the probe ran to its end, and the healthy matrix took the two
# reports sent while the other's waited. (The two sent before are the
# figure's baseline; a report lost there is the kernel's or the probe's
# affair, not the stall's.)
[ -n "$stalled_child" ] || problem "the probe did not finish"
await_usb u2 4
got=$(usb_received u2)
details+=("u2.0 $got")
[[ "$got" == *"00000000000000b3 00000000000000b4" ]] || problem "u2.0 received \"$got\", wanted it to end with b3 b4"
resume_gadget u1
usb_received u1 >/dev/null
end_case

begin "usb: an unbind while a write waits is gone"
stall_gadget u1
fill_queue u1
ledsctl set --device "${NODE[u1]}" $ROWS >/tmp/set.out 2>/tmp/set.err &
setter=$!
sleep 1
node_u1=${NODE[u1]}
unbind_gadget u1
wait "$setter"
status=$? err=$(cat /tmp/set.err)
details+=("exit $status${err:+, stderr \"$err\"}")
want_status 1
want_err "$node_u1: gone"
bind_gadget u1
end_case

begin "usb: --wait, a gadget bound later"
unbind_gadget u1
unbind_gadget u2
ledsctl fill --wait 60 >/tmp/wait.out 2>/tmp/wait.err &
waiter=$!
sleep 0.5
bind_gadget u1
wait "$waiter"
status=$? err=$(cat /tmp/wait.err)
details+=("exit $status${err:+, stderr \"$err\"}")
want_status 0
await_usb u1 1
want_usb_received u1 ffffffffffffffff
bind_gadget u2
end_case

begin "usb: play, one unbound mid-play: the other gets every frame"
ledsctl play /tmp/frames --interval 50 >/tmp/play.out 2>/tmp/play.err &
player=$!
await_usb u2 10
node_u2=${NODE[u2]}
unbind_gadget u2
wait "$player"
status=$? err=$(cat /tmp/play.err)
details+=("exit $status${err:+, stderr \"$err\"}")
want_status 0
want_err "$node_u2 was pulled out"
await_usb u1 40
# The frames skipped are a figure (at most one on a quiet machine), not a
# check, as in the stalled case: the unbind must not hold the other for
# long, and the rest come in order, the last among them.
frames_missed u1
details+=("u1 missed $missing of ${#wanted[@]}")
[ "$missing" -lt 10 ] || problem "u1 missed $missing of the ${#wanted[@]} frames"
bind_gadget u2
end_case

begin "usb: two interfaces of one device: only the matrix's is written"
remove_gadget u3
make_gadget dual matrix 0142 dummy_udc.2 "$D_MATRIX" 0 "$D_USAGE_81" || problem "gadget dual not made"
ctl set $ROWS
want_status 0
await_usb u1 1; await_usb u2 1; await_usb dual 1
want_usb_received u1 "$R"
want_usb_received u2 "$R"
want_usb_received dual "$R"
want_usb_received dual.1
end_case
