#!/usr/bin/env bash
# Makes the virtual machine's root, once per machine and per set of inputs:
# Debian 12 (minbase) with its kernel, udev, an X server and what the cases
# need, and the dependencies of the package given (with their recommends, as
# apt gives them to a user), so that installing the package itself needs no
# network. The root is kept in CACHE/KEY/root, KEY a hash of the package's
# dependencies and of this script (and in_root.sh); prints the root's path.
#   build_root.sh PACKAGE.deb CACHE
set -euo pipefail
deb=$1 cache=$2

# What the cases use inside: xvfb and xdotool work the window, acl shows the
# access udev gave, kmod loads uhid.
packages=linux-image-amd64,initramfs-tools,udev,systemd-sysv,kmod,acl,xvfb,xdotool,x11-utils,procps

depends=$(dpkg-deb -f "$deb" Depends)
# One name per dependency: the first of each set of alternatives, no version.
names=$(sed -e 's/([^)]*)//g' -e 's/|[^,]*//g' -e 's/,/ /g' <<<"$depends" | xargs)
key=$( { echo "$names"; cat "$0" "$(dirname "$0")/in_root.sh"; } | sha256sum | cut -c1-16)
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
find "$cache" -mindepth 2 -maxdepth 2 -name done -mtime +7 -printf '%h\n' | xargs -r rm -rf --one-file-system

# The mirror this machine's apt uses.
mirror=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian

rm -rf --one-file-system "${cache:?}/$key"
mkdir -p "$cache/$key"
partial=$cache/$key/partial
trap 'rm -rf --one-file-system "$partial"' EXIT
echo "making the root in $root (from $mirror)" >&2
# Bounded, as every step of the tier: a mirror that stalls ends the run.
timeout 600 debootstrap --variant=minbase --include="$packages" bookworm "$partial" "$mirror" >&2
source "$(dirname "$0")/in_root.sh"
in_root "$partial" env DEBIAN_FRONTEND=noninteractive timeout 600 apt-get install -y $names >&2
in_root "$partial" apt-get clean >&2
mv "$partial" "$root"
trap - EXIT
touch "$cache/$key/done"
echo "$root"
