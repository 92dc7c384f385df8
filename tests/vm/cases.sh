#!/bin/bash
# The cases, run inside the virtual machine by init.sh as root: ledsctl and
# the window against uhid devices, the udev rule under the real udevd, the
# identity check against the real ioctls. Each case appends one line to the
# results file: "PASS name: what each device received" or "FAIL name:
# what was wrong; what each device received".
#   cases.sh RESULTS
set -u
results=$1
export LC_ALL=C.UTF-8

# The report descriptors (hex) of the devices made.
D_MATRIX=0600ff0980a101150026ff00750895080901810209019102c0 # 8 bytes each way, no report ID
D_LONG_OUTPUT=0600ff0980a1017508950809018102951009019102c0  # 16 bytes out
D_NUMBERED=0600ff0980a1018505750895080901810209019102c0     # report ID 5 both ways
D_65=0600ff0980a1017508950809018102954009019102c0           # 64 bytes out: 65 with its ID byte
D_USAGE_81=0600ff0981a101150026ff00750895080901810209019102c0

# ---------------------------------------------------------------- devices
coproc EMU { exec uhid-emulator 2>/leds-vm/emulator.err; }
declare -A NODE KIND
reply=

# Sends one command to the emulator; its answer, without "ok", in $reply.
emu() {
    printf '%s\n' "$*" >&"${EMU[1]}"
    local line
    if ! IFS= read -r -t 60 line <&"${EMU[0]}"; then
        line="error no answer to: $*"
    fi
    case $line in
        ok*) reply=${line#ok}; reply=${reply# }; return 0 ;;
        *) reply=$line; echo "emulator: $*: $line" >&2; return 1 ;;
    esac
}

# The hidraw node of the device made as $1, once the kernel has made it.
find_node() {
    local name=$1 uevent dir deadline=$((SECONDS + 20))
    while [ "$SECONDS" -le "$deadline" ]; do
        for uevent in /sys/class/hidraw/hidraw*/device/uevent; do
            if grep -qx "HID_PHYS=leds-vm/$name" "$uevent" 2>/dev/null; then
                dir=${uevent%/device/uevent}
                if [ -c "/dev/${dir##*/}" ]; then
                    echo "/dev/${dir##*/}"
                    return 0
                fi
            fi
        done
        sleep 0.05
    done
    return 1
}

# make NAME KIND BUS VENDOR PRODUCT DESCRIPTOR: KIND says what the program
# must send it (see expected_report); waits until udev has handled it.
make_device() {
    local name=$1
    KIND[$name]=$2
    emu create "$name" "$3" "$4" "$5" "$6" || return 1
    NODE[$name]=$(find_node "$name") || { echo "no node for $name" >&2; return 1; }
    udevadm settle --timeout=30
}

destroy_device() {
    emu destroy "$1"
    unset "NODE[$1]"
}

# The reports the device received since the last look, one hex word each.
received() { emu outputs "$1" && echo "$reply"; }

# What a matrix of KIND is sent for the eight rows (16 hex digits): its
# output report ID, the rows, zeros to its output report's length.
expected_report() {
    local kind=$1 rows=${2,,}
    case $kind in
        matrix9) echo "00$rows" ;;
        matrix17) echo "00${rows}0000000000000000" ;;
        numbered5) echo "05$rows" ;;
        matrix65) printf '00%s%0112d\n' "$rows" 0 ;;
        none) echo "" ;;
    esac
}

# ---------------------------------------------------------------- cases
case_name= problems=() details=()
begin() { case_name=$1; problems=(); details=(); }
problem() { problems+=("$*"); }
end_case() {
    echo "$SECONDS s: $case_name done" >&2 # where the time goes
    local detail
    detail=$(IFS='; '; echo "${details[*]}")
    if [ ${#problems[@]} -eq 0 ]; then
        echo "PASS $case_name: $detail" >>"$results"
    else
        echo "FAIL $case_name: $(IFS='; '; echo "${problems[*]}") || $detail" >>"$results"
    fi
}

# run_as USER COMMAND...: its exit status, stdout and stderr in $status,
# $out, $err (a command that hangs is cut at 60 s).
run_as() {
    local user=$1
    shift
    local runner=()
    [ "$user" = root ] || runner=(setpriv --reuid="$user" --regid="$user" --init-groups --reset-env)
    "${runner[@]}" timeout 60 "$@" >/tmp/out 2>/tmp/err
    status=$?
    out=$(cat /tmp/out)
    err=$(cat /tmp/err)
    details+=("exit $status${err:+, stderr \"$err\"}")
}
ctl() { run_as root ledsctl "$@"; }

want_status() { [ "$status" = "$1" ] || problem "exit status $status, wanted $1"; }
want_err() { grep -qF -- "$1" <<<"$err" || problem "stderr lacks \"$1\""; }
want_no_err() { ! grep -qF -- "$1" <<<"$err" || problem "stderr says \"$1\""; }
want_out() { [ "$out" = "$1" ] || problem "stdout \"$out\", wanted \"$1\""; }

# want_received NAME REPORT...: the device received exactly these reports
# (none when no report is given) since the last look.
want_received() {
    local name=$1
    shift
    local got wanted="$*"
    got=$(received "$name")
    details+=("$name ${got:-nothing}")
    [ "$got" = "$wanted" ] || problem "$name received \"${got:-nothing}\", wanted \"${wanted:-nothing}\""
}

# want_every_matrix_got ROWS TIMES: since the last look each device there
# received the report for ROWS that many times if a matrix, else nothing.
want_every_matrix_got() {
    local rows=$1 times=$2 name report i wanted
    for name in "${!NODE[@]}"; do
        wanted=()
        report=$(expected_report "${KIND[$name]}" "$rows")
        if [ -n "$report" ]; then
            for ((i = 0; i < times; i++)); do wanted+=("$report"); done
        fi
        want_received "$name" "${wanted[@]}"
    done
}

# Waits (bounded) until every matrix has COUNT reports, for a program that
# sends on its own time; an await's answer is the count there now.
await_matrices() {
    local count=$1 name
    for name in "${!NODE[@]}"; do
        [ "${KIND[$name]}" = none ] || emu await "$name" "$count" 5000
    done
}

# LEDS_VM_CASES (run_tier.sh passes it on) picks some of them, for a quicker turn.
for set in ${LEDS_VM_CASES:-ledsctl window usb}; do
    source "/leds-vm/${set}_cases.sh"
done
# Only a run that got here ran every case.
echo DONE >>"$results"
