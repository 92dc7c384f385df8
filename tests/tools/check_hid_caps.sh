#!/usr/bin/env bash
# hid-caps on input it must refuse, and its --help and --version: each case
# is the exit status and a text the output must hold.
set -uo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A well-formed collection padded past the kernel's 4096-byte limit with
# Usage Page items, as hex text (longer than 4096 bytes as a file too).
{ printf '0600ff0980a101'; for _ in $(seq 1 1400); do printf '0600ff'; done; printf 'c0\n'; } > "$work/too_long.hex"
printf '0600ff0980a10175089508090191 02c0' > "$work/spaced.hex"
head -c 70000 /dev/zero | tr '\0' 'a' > "$work/huge.txt"
# The matrix's descriptor as people paste it: after a byte-order mark, with
# comments, as a C array; and text that is no hex.
matrix='0600ff0980a101150026ff00750895080901810209019102c0'
printf '\xef\xbb\xbf%s\n' "$matrix" > "$work/bom.hex"
printf '# the LED matrix\n%s # 25 bytes\n\n' "$matrix" > "$work/comment.hex"
sed 's/\(..\)/0x\1, /g' <<<"$matrix" | sed 's/, $/\n/' | { printf '// from the firmware\n'; cat; } > "$work/array.h"
printf '0x06,0x00,0xff,0x09,0x80,0xa1,0x01,0x15,0x00,0x26,0xff,0x00,0x75,0x08,0x95,0x08,\n0x09,0x01,0x81,0x02,0x09,0x01,0x91,0x02,0xc0,\n' > "$work/packed.h"
printf '%s0\n' "$matrix" > "$work/odd.hex"
printf '# the LED matrix\n0600ff09\nUsage Page (Vendor)\n' > "$work/words.txt"
printf '0x06, 0x1g\n' > "$work/bad_byte.h"

failed=0
check() { # expected-status expected-text args...
    local status=$1 text=$2; shift 2
    local out
    out=$(timeout 10 "$tool" "$@" 2>&1)
    local got=$?
    if [ "$got" -ne "$status" ] || ! grep -qF -- "$text" <<<"$out"; then
        echo "FAIL: hid-caps $*: exit $got (want $status), output:"; echo "$out"; failed=1
    else
        echo "ok: hid-caps $* -> $status, \"$text\""
    fi
}
check 1 "$work: not a regular file" "$work"
check 1 "/dev/zero: not a regular file" /dev/zero
check 1 "no-such-file: cannot read the file" "$work/no-such-file"
check 1 "longer than the 4096 a HID device may have" "$work/too_long.hex"
check 1 "not a report descriptor" "$work/huge.txt"
check 0 "usage_page=0xff00 usage=0x0080 input=0 output=9 feature=0" "$work/spaced.hex"
for file in bom.hex comment.hex array.h packed.h; do
    check 0 "$file: usage_page=0xff00 usage=0x0080 input=9 output=9 feature=0" "$work/$file"
done
check 1 "odd.hex: odd number of hex digits" "$work/odd.hex"
check 1 "words.txt: not hex text at line 3" "$work/words.txt"
check 1 "bad_byte.h: not hex text at line 1" "$work/bad_byte.h"
check 2 "unknown option --frobnicate" --frobnicate
check 0 "usage: hid-caps [FILE...]" --help
check 0 "hid-caps $2" --version
# Output that cannot be written is a failure (exit 3), whatever was asked.
lost() { # redirect reason args...
    local redirect=$1 reason=$2; shift 2
    local err got
    err=$(eval 'timeout 10 "$tool" "$@" '"$redirect" 2>&1)
    got=$?
    if [ "$got" -ne 3 ] || [ "$err" != "hid-caps: standard output: $reason" ]; then
        echo "FAIL: hid-caps $* $redirect: exit $got (want 3), stderr: $err"; failed=1
    else
        echo "ok: hid-caps $* $redirect -> 3"
    fi
}
for args in "$work/comment.hex" --help --version; do
    lost '>/dev/full' "No space left on device" "$args"
    lost '>&-' "Bad file descriptor" "$args"
done
exit $failed
