#!/usr/bin/env bash
# The cases against the real Linux HID stack: the project's package
# installed with apt into a Debian 12 root (cached, see build_root.sh), uhid
# devices made by uhid-emulator, booted with qemu (KVM where it runs, TCG
# otherwise). Prints each case's result; exits 0 when all passed, 77 when
# this machine cannot run a virtual machine at all.
#   run_tier.sh BUILD_DIR UHID_EMULATOR HIDG_RECORDER
# LEDS_VM_CASES names the sets of cases to run (default: all of them).
set -uo pipefail
build=$1 emulator=$2 recorder=$3
here=$(cd "$(dirname "$0")" && pwd)
cache=${LEDS_VM_CACHE:-/var/cache/leds-vm}
kernel_bound=${LEDS_VM_KERNEL_BOUND:-3} # seconds to the kernel's first line under KVM
boot_bound=${LEDS_VM_BOOT_BOUND:-20}     # seconds to init's first line under KVM
run_bound=${LEDS_VM_RUN_BOUND:-900}      # seconds for the whole machine's run

skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "making the machine's root needs root"
for tool in qemu-system-x86_64 debootstrap mke2fs debugfs cpack unshare chroot flock timeout; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/leds-vm.XXXXXX")
qemu_pid=
cleanup() {
    [ -n "$qemu_pid" ] && kill "$qemu_pid" 2>/dev/null
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
seconds() { echo $(( $(date +%s) - start )); }
start=$(date +%s)

# The package as a user gets it.
mkdir "$work/package"
(cd "$work/package" && cpack -G DEB --config "$build/CPackConfig.cmake" >cpack.log 2>&1) || {
    cat "$work/package/cpack.log"; echo "FAIL: cpack -G DEB"; exit 1; }
deb=$(ls "$work"/package/leds_*.deb)

cached=$("$here/build_root.sh" "$deb" "$cache") || { echo "FAIL: the machine's root could not be made"; exit 1; }
echo "root: $cached (ready after $(seconds) s)"

# A copy of the root for this run: the package installed fresh with apt,
# the three users of the access cases, the cases themselves.
root=$work/root
cp -a "$cached" "$root"
cp "$deb" "$root/tmp/"
mkdir -p "$root/leds-vm"
cp "$here"/{init,cases,ledsctl_cases,access_cases,window_cases,usb_cases,usb_ledsctl_cases,usb_window_cases}.sh "$root/leds-vm/"
echo "${LEDS_VM_CASES:-ledsctl window usb}" >"$root/leds-vm/which"
install -m 755 "$emulator" "$root/usr/local/bin/uhid-emulator"
install -m 755 "$recorder" "$root/usr/local/bin/hidg-recorder"
source "$here/in_root.sh"
{
    in_root "$root" env DEBIAN_FRONTEND=noninteractive timeout 300 apt-get install -y "/tmp/${deb##*/}" &&
        in_root "$root" useradd --create-home --uid 1000 seat &&
        in_root "$root" useradd --create-home --uid 1001 other &&
        in_root "$root" useradd --create-home --uid 1002 --groups plugdev scripts
} >"$work/install.log" 2>&1 || {
    cat "$work/install.log"; echo "FAIL: apt could not install the package"; exit 1; }
grep -E '^(Setting up|The following NEW)' "$work/install.log"
rm "$root/tmp/${deb##*/}"
kernel=$(ls "$root"/boot/vmlinuz-* | head -n 1)
initrd=$(ls "$root"/boot/initrd.img-* | head -n 1)
cp "$kernel" "$initrd" "$work/"
mke2fs -q -t ext4 -d "$root" "$work/root.img" 3G || { echo "FAIL: mke2fs"; exit 1; }
rm -rf --one-file-system "$root"
echo "image made after $(seconds) s"

# Boots the image; $1 is kvm or tcg. Returns 0 when the machine ran and
# powered off, 2 when its kernel showed nothing within $2 seconds or never
# reached init within $3, 3 when qemu could not start. The kernel's first
# lines (earlyprintk) come within a second under a KVM that works: where
# KVM takes the machine but never runs it, that is known at once.
boot() {
    local accel=$1 kernel_bound=$2 bound=$3 log=$work/serial-$1.log
    : >"$log"
    timeout "$run_bound" qemu-system-x86_64 -accel "$accel" -m 2048 -smp 2 -display none -monitor none \
        -serial "file:$log" -no-reboot \
        -kernel "$work/${kernel##*/}" -initrd "$work/${initrd##*/}" \
        -drive "file=$work/root.img,if=virtio,format=raw" \
        -append "root=/dev/vda rw console=ttyS0 earlyprintk=ttyS0 init=/leds-vm/init.sh panic=1 quiet loglevel=3" \
        2>"$work/qemu-$accel.err" &
    qemu_pid=$!
    local began=$SECONDS
    while ! grep -q 'leds-vm: init started' "$log"; do
        if ! kill -0 "$qemu_pid" 2>/dev/null; then
            wait "$qemu_pid"; qemu_pid=
            return 3
        fi
        if [ $((SECONDS - began)) -ge "$bound" ] ||
            { [ $((SECONDS - began)) -ge "$kernel_bound" ] && ! grep -q 'Linux version' "$log"; }; then
            kill "$qemu_pid"; wait "$qemu_pid" 2>/dev/null; qemu_pid=
            return 2
        fi
        sleep 0.2
    done
    wait "$qemu_pid"; local status=$?; qemu_pid=
    [ "$status" -eq 124 ] && echo "the machine ran out of its ${run_bound} s"
    return 0
}

ran=
if [ -r /dev/kvm ] && [ -w /dev/kvm ]; then
    boot kvm "$kernel_bound" "$boot_bound" && ran=kvm
    if [ -z "$ran" ]; then
        if grep -q 'Linux version' "$work/serial-kvm.log"; then
            echo "KVM did not reach init within $boot_bound s: TCG instead"
        else
            echo "KVM did not start the kernel within $kernel_bound s: TCG instead"
        fi
    fi
fi
if [ -z "$ran" ]; then
    boot tcg 300 300
    case $? in
        0) ran=tcg ;;
        3) cat "$work/qemu-tcg.err"; skip "qemu cannot start a machine here" ;;
        *) tail -n 30 "$work/serial-tcg.log"; echo "FAIL: the machine never reached init"; exit 1 ;;
    esac
fi
echo "machine ran under $ran, done after $(seconds) s"

# Kept in the build folder for a look afterwards.
kept=$build/vm-tier
rm -rf "$kept" && mkdir -p "$kept"
for file in results log leds.log xvfb.log emulator.err; do
    debugfs -R "dump /leds-vm/$file $kept/$file" "$work/root.img" >/dev/null 2>&1
done
cp "$work/serial-$ran.log" "$kept/serial.log"
cp "$kept/results" "$kept/log" "$work/" 2>/dev/null
if ! grep -q '^DONE' "$work/results" 2>/dev/null; then
    echo "--- serial console"; tail -n 40 "$work/serial-$ran.log"
    echo "--- cases' log"; tail -n 60 "$work/log" 2>/dev/null
    grep -E '^(PASS|FAIL)' "$work/results" 2>/dev/null
    echo "FAIL: the cases did not finish"
    exit 1
fi
cat "$work/results"
failed=$(grep -c '^FAIL' "$work/results")
passed=$(grep -c '^PASS' "$work/results")
echo "$passed passed, $failed failed"
if [ "$failed" -gt 0 ]; then
    echo "--- cases' log"; cat "$work/log"
    exit 1
fi
[ "$passed" -gt 0 ] || { echo "FAIL: no case ran"; exit 1; }
exit 0
