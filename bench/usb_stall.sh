#!/usr/bin/env bash
# How long a healthy USB matrix's report waits while another matrix's
# report is stalled (its OUT endpoint NAKs), measured on real usbhid in the
# kernel tier's virtual machine: one HIDIOCSOUTPUT (as the program sends)
# and one write(2) on the healthy node, each with nothing stalled too; and
# when ledsctl set, with one of two matrices stalled, served the other.
# Needs root, qemu and the tier's cached root (see tests/vm/run_tier.sh);
# prints the figure lines of its USB cases.
#   bench/usb_stall.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
LEDS_VM_CASES=usb "$here/../tests/vm/run_tier.sh" "$build" "$build/tests/vm/uhid-emulator" \
    "$build/tests/vm/hidg-recorder" >/dev/null || true
grep -E '^usb figure:' "$build/vm-tier/log" || { echo "no figure: see $build/vm-tier/log" >&2; exit 1; }
