#!/usr/bin/env bash
# The udev rule run by udev itself: `udevadm test` over emulated device
# trees (umockdev-run), in a private mount namespace whose rules folders
# hold our rule alone, so the machine's own rules are neither read nor
# touched; a user other than root runs it as root of a user namespace of its
# own. Each case is a hidraw node and whether it gets the uaccess tag and the
# group plugdev with mode 0660.
set -uo pipefail
rule=$1
for tool in udevadm umockdev-run unshare; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done
if [ -z "${LEDS_IN_PRIVATE_MOUNTS:-}" ]; then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(--map-root-user)
    unshare "${as_root[@]}" -m true 2>/dev/null ||
        { echo "skipped: needs a private mount namespace (root, or a user namespace), which this machine refuses"; exit 77; }
    exec env LEDS_IN_PRIVATE_MOUNTS=1 unshare "${as_root[@]}" -m --propagation private "$0" "$@"
fi
plugdev=$(getent group plugdev | cut -d: -f3)
[ -n "$plugdev" ] || { echo "skipped: needs the group plugdev, which this system lacks"; exit 77; }
for dir in /etc/udev/rules.d /usr/lib/udev/rules.d /run/udev; do
    mkdir -p "$dir" && mount -t tmpfs tmpfs "$dir" || { echo "cannot hide $dir"; exit 1; }
done
# udev reads this one too, where it is.
dir=/usr/local/lib/udev/rules.d
[ ! -d "$dir" ] || mount -t tmpfs tmpfs "$dir" || { echo "cannot hide $dir"; exit 1; }
cp "$rule" /etc/udev/rules.d/70-leds-matrix.rules

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Records of the umockdev format, one device each.
usb_device() { printf 'P: %s\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nA: idVendor=%s\\n\nA: idProduct=%s\\n\n\n' "$1" "$2" "$3"; }
usb_interface() { printf 'P: %s\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\nA: bInterfaceClass=03\\n\n\n' "$1"; }
other() { printf 'P: %s\nE: SUBSYSTEM=%s\n\n' "$1" "$2"; }
hid() { # path: its last component is BUS:VENDOR:PRODUCT.N
    local id=${1##*/}; id=${id%.*}
    IFS=: read -r bus vendor product <<<"$id"
    printf 'P: %s\nE: SUBSYSTEM=hid\nE: HID_ID=%s:0000%s:0000%s\n\n' "$1" "$bus" "$vendor" "$product"
}
hidraw() { printf 'P: %s\nN: %s\nE: SUBSYSTEM=hidraw\nE: DEVNAME=/dev/%s\nA: dev=240:0\\n\n\n' "$1" "${1##*/}" "${1##*/}"; }

pci=/devices/pci0000:00/0000:00:14.0
# A matrix on USB port 1 with the product given; a node of a HID device at $2.
usb_matrix() {
    local port=$pci/usb1/1-1
    hidraw "$port/1-1:1.0/0003:07C0:$1.0001/hidraw/hidraw0"
    hid "$port/1-1:1.0/0003:07C0:$1.0001"
    usb_interface "$port/1-1:1.0"
    usb_device "$port" 07c0 "${1,,}"
}

case_tree() {
    case $1 in
    usb-0140) usb_matrix 0140 ;;
    usb-015F) usb_matrix 015F ;;
    usb-013F) usb_matrix 013F ;;
    usb-0160) usb_matrix 0160 ;;
    keyboard-behind-matching-hub)
        hidraw "$pci/usb1/1-1/1-1.2/1-1.2:1.0/0003:046D:C31C.0002/hidraw/hidraw0"
        hid "$pci/usb1/1-1/1-1.2/1-1.2:1.0/0003:046D:C31C.0002"
        usb_interface "$pci/usb1/1-1/1-1.2/1-1.2:1.0"
        usb_device "$pci/usb1/1-1/1-1.2" 046d c31c
        usb_device "$pci/usb1/1-1" 07c0 0141 ;;
    bluetooth-keyboard-behind-matching-dongle)
        hidraw "$pci/usb1/1-2/1-2:1.0/bluetooth/hci0/hci0:256/0005:046D:B342.0003/hidraw/hidraw0"
        hid "$pci/usb1/1-2/1-2:1.0/bluetooth/hci0/hci0:256/0005:046D:B342.0003"
        other "$pci/usb1/1-2/1-2:1.0/bluetooth/hci0/hci0:256" bluetooth
        other "$pci/usb1/1-2/1-2:1.0/bluetooth/hci0" bluetooth
        usb_interface "$pci/usb1/1-2/1-2:1.0"
        usb_device "$pci/usb1/1-2" 07c0 0150 ;;
    device-paired-to-matching-receiver)
        hidraw "$pci/usb1/1-3/1-3:1.2/0003:07C0:0150.0004/0003:046D:4024.0005/hidraw/hidraw0"
        hid "$pci/usb1/1-3/1-3:1.2/0003:07C0:0150.0004/0003:046D:4024.0005"
        hid "$pci/usb1/1-3/1-3:1.2/0003:07C0:0150.0004"
        usb_interface "$pci/usb1/1-3/1-3:1.2"
        usb_device "$pci/usb1/1-3" 07c0 0150 ;;
    matrix-ids-on-bluetooth)
        hidraw "/devices/virtual/misc/uhid/0005:07C0:0140.0006/hidraw/hidraw0"
        hid "/devices/virtual/misc/uhid/0005:07C0:0140.0006" ;;
    matrix-ids-on-i2c)
        hidraw "/devices/platform/AMDI0010:00/i2c-0/i2c-MTRX0001:00/0018:07C0:0140.0007/hidraw/hidraw0"
        hid "/devices/platform/AMDI0010:00/i2c-0/i2c-MTRX0001:00/0018:07C0:0140.0007"
        other "/devices/platform/AMDI0010:00/i2c-0/i2c-MTRX0001:00" i2c ;;
    esac
}

failed=0
check() { # case expected: its TAGS line, and the rule's GROUP and MODE
    case_tree "$1" > "$work/$1.umockdev"
    local node
    node=/sys$(head -n 1 "$work/$1.umockdev" | cut -c4-)
    # udev keeps a node's tags in its database under /run/udev: start each
    # case from none.
    find /run/udev -mindepth 1 -delete
    local out got
    out=$(umockdev-run -d "$work/$1.umockdev" -- udevadm test --action=add "$node" 2>&1)
    # "hidraw0: /etc/udev/rules.d/70-leds-matrix.rules:14 GROUP 46"
    got=$({
        grep '^TAGS=' <<<"$out" || echo "no TAGS line"
        sed -n 's/^.*70-leds-matrix\.rules:[0-9]* \(GROUP\|MODE\) /\1 /p' <<<"$out"
    } | paste -sd ' ')
    if [ "$got" = "$2" ]; then
        echo "ok: $1: $got"
    else
        echo "FAIL: $1: got '$got', want '$2'"; failed=1
    fi
}
matrix="TAGS=:uaccess: GROUP $plugdev MODE 0660"
check usb-0140 "$matrix"
check usb-015F "$matrix"
for name in usb-013F usb-0160 keyboard-behind-matching-hub bluetooth-keyboard-behind-matching-dongle \
    device-paired-to-matching-receiver matrix-ids-on-bluetooth matrix-ids-on-i2c; do
    check "$name" "no TAGS line"
done
exit $failed
