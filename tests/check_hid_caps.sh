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
check 2 "unknown option --frobnicate" --frobnicate
check 0 "usage: hid-caps [FILE...]" --help
check 0 "hid-caps $2" --version
exit $failed
