#!/bin/sh
# leds.exe's command line under Wine: --help and --version answer on the
# standard output with status 0 and show no window; an unknown option or a
# second file is refused on the standard error with status 2.
#   check_command_line.sh WINE_RUN LEDS_EXE VERSION
run=$1
leds=$2
version=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
unset DISPLAY # a window would need one: none is made

out=$("$run" "$leds" --version 2>/dev/null) && status=0 || status=$?
[ "$status" -eq 0 ] || fail "--version: status $status"
[ "$out" = "leds $version" ] || fail "--version printed '$out'"

out=$("$run" "$leds" --help 2>/dev/null) && status=0 || status=$?
[ "$status" -eq 0 ] || fail "--help: status $status"
case "$out" in "Usage: leds [FILE]"*--version*) ;; *) fail "--help printed '$out'" ;; esac

for refused in "--frames" "one.ledplay two.ledplay"; do
    # shellcheck disable=SC2086 # two words on purpose
    err=$("$run" "$leds" $refused 2>&1 >/dev/null) && status=0 || status=$?
    [ "$status" -eq 2 ] || fail "$refused: status $status"
    case "$err" in "leds: "*"see leds --help"*) ;; *) fail "$refused: said '$err'" ;; esac
done

[ "$failures" -eq 0 ] && echo "ok: --help, --version, and the refusals"
exit $((failures > 0))
