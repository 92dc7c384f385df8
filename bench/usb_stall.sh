#!/usr/bin/env bash
# How long a healthy USB matrix's report waits while another matrix stalls
# (its OUT endpoint NAKs), measured on real usbhid in the kernel tier's
# virtual machine: by write(2), by HIDIOCSOUTPUT (the ioctl that sends the
# same output report, as the program does), and by ledsctl set, each with
# nothing stalled too. Needs root, qemu and the tier's cached root (see
# tests/vm/run_tier.sh); prints the figure line of its USB probe case.
#   bench/usb_stall.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
LEDS_VM_CASES=usb "$here/../tests/vm/run_tier.sh" "$build" "$build/tests/vm/uhid-emulator" \
    "$build/tests/vm/hidg-recorder" >/dev/null || true
grep -E '^usb figure:' "$build/vm-tier/log" || { echo "no figure: see $build/vm-tier/log" >&2; exit 1; }
