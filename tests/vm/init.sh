#!/bin/bash
# PID 1 of the virtual machine: the little of a system boot the cases need
# (the kernel's file systems, a seat with an active user, udev with the
# package's rule), then the cases, then power off. The results go to
# /leds-vm/results, which the host reads from the image afterwards.
export PATH=/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /run
mount -t tmpfs tmpfs /tmp
mkdir -p /dev/pts /dev/shm && mount -t devpts devpts /dev/pts
echo "leds-vm: init started"

results=/leds-vm/results
: >"$results"
finish() {
    sync
    echo "leds-vm: powering off"
    poweroff -f
}
# Whatever hangs, the machine ends: the host's bound is only the last resort.
(sleep "${LEDS_VM_WATCHDOG:-600}"; echo "FAIL watchdog: the cases ran out of time" >>"$results"; finish) &

# The seat's active user, as logind would write it, before udev starts: its
# uaccess builtin gives that user the ACLs.
mkdir -p /run/systemd/seats
printf 'ACTIVE=c1\nACTIVE_UID=1000\n' >/run/systemd/seats/seat0
/lib/systemd/systemd-udevd --daemon
udevadm trigger --action=add
udevadm settle --timeout=60
modprobe uhid
udevadm settle --timeout=30
echo "leds-vm: udev ready"

LEDS_VM_CASES=$(cat /leds-vm/which) bash /leds-vm/cases.sh "$results" >/leds-vm/log 2>&1
echo "leds-vm: cases done"
finish
