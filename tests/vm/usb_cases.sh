# ledsctl against real USB HID devices: gadgets made through configfs on
# dummy_hcd's software controllers, enumerated by the machine's own usbhid;
# each gadget's /dev/hidgN shows exactly what the host sent. Sourced by
# cases.sh after the uhid cases, with their devices gone.

for name in "${!NODE[@]}"; do destroy_device "$name"; done
unset NODE KIND
declare -A NODE KIND GADGET_UDC RECORDER

modprobe dummy_hcd num=4 && modprobe libcomposite && modprobe usb_f_hid || echo "FAIL usb: no dummy_hcd, libcomposite or usb_f_hid" >>"$results"
mountpoint -q /sys/kernel/config || mount -t configfs none /sys/kernel/config
GADGETS=/sys/kernel/config/usb_gadget

# The hidraw node of interface IFACE of the gadget bound to UDC, once udev has handled it.
usb_node() {
    local udc=$1 iface=$2 dir deadline=$((SECONDS + 20))
    while [ "$SECONDS" -le "$deadline" ]; do
        for dir in /sys/devices/platform/dummy_hcd."${udc#dummy_udc.}"/usb*/*-1/*-1:1."$iface"/*/hidraw/hidraw*; do
            if [ -c "/dev/${dir##*/}" ]; then
                udevadm settle --timeout=30
                echo "/dev/${dir##*/}"
                return 0
            fi
        done
        sleep 0.05
    done
    return 1
}

# make_gadget NAME KIND PRODUCT UDC DESCRIPTOR [SET_REPORT_ONLY] [SECOND_DESCRIPTOR]:
# a USB device 07c0:PRODUCT on UDC with one HID interface (two with a
# second descriptor), reports of 8 bytes; its host side's node in
# NODE[NAME] (NODE[NAME.1] for the second interface), its reports recorded.
make_gadget() {
    local name=$1 kind=$2 product=$3 udc=$4 descriptor=$5 no_out=${6:-0} second=${7:-}
    local g=$GADGETS/$name i desc
    mkdir "$g" || return 1
    echo 0x07c0 >"$g/idVendor"
    echo "0x$product" >"$g/idProduct"
    mkdir "$g/strings/0x409" "$g/configs/c.1"
    echo "leds-vm-$name" >"$g/strings/0x409/serialnumber"
    echo "LED matrix $name" >"$g/strings/0x409/product"
    i=0
    for desc in "$descriptor" $second; do
        mkdir "$g/functions/hid.$i"
        echo 0 >"$g/functions/hid.$i/protocol"
        echo 0 >"$g/functions/hid.$i/subclass"
        echo 8 >"$g/functions/hid.$i/report_length"
        echo "$no_out" >"$g/functions/hid.$i/no_out_endpoint"
        printf "$(sed 's/../\\x&/g' <<<"$desc")" >"$g/functions/hid.$i/report_desc"
        ln -s "$g/functions/hid.$i" "$g/configs/c.1/"
        i=$((i + 1))
    done
    KIND[$name]=$kind
    GADGET_UDC[$name]=$udc
    bind_gadget "$name"
}

# The gadget's /dev/hidgN of function F.
hidg_of() { echo "/dev/hidg$(cut -d: -f2 <"$GADGETS/$1/functions/hid.${2:-0}/dev")"; }

bind_gadget() {
    local name=$1 f
    echo "${GADGET_UDC[$name]}" >"$GADGETS/$name/UDC" || return 1
    for f in "$GADGETS/$name"/functions/hid.*; do
        f=${f##*.}
        : >"/tmp/hidg-$name.$f"
        hidg-recorder "$(hidg_of "$name" "$f")" "/tmp/hidg-$name.$f" 2>>/leds-vm/emulator.err &
        RECORDER[$name.$f]=$!
    done
    NODE[$name]=$(usb_node "${GADGET_UDC[$name]}" 0) || { echo "no node for gadget $name" >&2; return 1; }
    [ ! -d "$GADGETS/$name/functions/hid.1" ] || NODE[$name.1]=$(usb_node "${GADGET_UDC[$name]}" 1)
}

# An unplug as the host sees it.
unbind_gadget() {
    local name=$1 key
    echo "" >"$GADGETS/$name/UDC"
    for key in "${!RECORDER[@]}"; do
        [ "${key%.*}" = "$name" ] || continue
        kill -CONT "${RECORDER[$key]}" 2>/dev/null
        kill "${RECORDER[$key]}" 2>/dev/null
        wait "${RECORDER[$key]}" 2>/dev/null
        unset "RECORDER[$key]"
    done
    unset "NODE[$name]" "NODE[$name.1]"
}

remove_gadget() {
    local name=$1 g=$GADGETS/$1 f
    [ -z "$(cat "$g/UDC" 2>/dev/null)" ] || unbind_gadget "$name"
    for f in "$g"/configs/c.1/hid.*; do rm "$f"; done
    rmdir "$g"/configs/c.1 "$g"/functions/hid.* "$g"/strings/0x409 "$g"
    unset "KIND[$name]" "GADGET_UDC[$name]"
}

# The reports the gadget's function F received since the last look, one hex word each.
usb_received() {
    local file=/tmp/hidg-$1.${2:-0}
    tr '\n' ' ' <"$file" | sed 's/ $//'
    : >"$file"
}

want_usb_received() {
    local name=$1 f=0
    shift
    case $name in *.1) f=1 name=${name%.1} ;; esac
    local got wanted="$*"
    got=$(usb_received "$name" "$f")
    details+=("$name.$f ${got:-nothing}")
    [ "$got" = "$wanted" ] || problem "$name.$f received \"${got:-nothing}\", wanted \"${wanted:-nothing}\""
}

# Waits (bounded, 10 s) until the gadget's function has received COUNT reports since the last look.
await_usb() {
    local file=/tmp/hidg-$1.${3:-0} count=$2 deadline=$((SECONDS + 10))
    while [ "$(wc -l <"$file")" -lt "$count" ] && [ "$SECONDS" -le "$deadline" ]; do sleep 0.05; done
}

# Stops the gadget reading its reports: after the few its queue holds, its
# OUT endpoint NAKs, and a write to it waits for usbhid's time-out.
stall_gadget() { kill -STOP "${RECORDER[$1.0]}"; }
resume_gadget() { kill -CONT "${RECORDER[$1.0]}"; }

# On USB the report ID 0 byte never reaches the device.
usb_report() { echo "${1,,}"; }

source /leds-vm/usb_ledsctl_cases.sh
source /leds-vm/usb_window_cases.sh

for name in "${!GADGET_UDC[@]}"; do remove_gadget "$name"; done
