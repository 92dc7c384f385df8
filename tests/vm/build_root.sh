#!/usr/bin/env bash
# Makes the virtual machine's root, once per machine and per set of inputs:
# Debian 12 (minbase) with its kernel, udev, an X server and what the cases
# need, and the dependencies of the package given (with their recommends, as
# apt gives them to a user), so that installing the package itself needs no
# network. The root is kept in CACHE/KEY/root, KEY a hash of the package's
# dependencies and of this script; prints the root's path.
#   build_root.sh PACKAGE.deb CACHE
set -euo pipefail
deb=$1 cache=$2

# What the cases use inside: xvfb and xdotool work the window, acl shows the
# access udev gave, kmod loads uhid.
packages=linux-image-amd64,initramfs-tools,udev,systemd-sysv,kmod,acl,xvfb,xdotool,x11-utils,procps

depends=$(dpkg-deb -f "$deb" Depends)
# One name per dependency: the first of each set of alternatives, no version.
names=$(sed -e 's/([^)]*)//g' -e 's/|[^,]*//g' -e 's/,/ /g' <<<"$depends" | xargs)
key=$( { echo "$names"; cat "$0"; } | sha256sum | cut -c1-16)
root=$cache/$key/root
mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9 # one build at a time; a second run waits and then finds it made
if [ -e "$cache/$key/done" ]; then
    touch "$cache/$key/done" # in use: kept
    echo "$root"
    exit 0
fi
# Roots no run has used for a week go (each is about 1 GB).
find "$cache" -mindepth 2 -maxdepth 2 -name done -mtime +7 -printf '%h\n' | xargs -r rm -rf

# The mirror this machine's apt uses.
mirror=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian

rm -rf "${cache:?}/$key"
mkdir -p "$cache/$key"
partial=$cache/$key/partial
trap 'rm -rf "$partial"' EXIT
echo "making the root in $root (from $mirror)" >&2
# Bounded, as every step of the tier: a mirror that stalls ends the run.
timeout 600 debootstrap --variant=minbase --include="$packages" bookworm "$partial" "$mirror" >&2
# The root's own mounts live in a namespace of their own: nothing is left
# mounted whatever happens.
LEDS_DEPENDS=$names unshare -m --propagation private sh -euc '
    mount -t proc proc "$1/proc"
    mount --rbind /dev "$1/dev"
    timeout 600 chroot "$1" env DEBIAN_FRONTEND=noninteractive apt-get install -y $LEDS_DEPENDS
    chroot "$1" apt-get clean
' sh "$partial" >&2
mv "$partial" "$root"
trap - EXIT
touch "$cache/$key/done"
echo "$root"
