# in_root ROOT COMMAND...: runs the command chrooted into ROOT with /proc
# and /dev there, as apt and the packages' scripts want them. Sourced by
# build_root.sh and run_tier.sh.
#
# Where a mount namespace can be made private, the mounts live in it and go
# with it whatever happens. Inside a chroot (CI's), it cannot: "/" is no
# mount point there. Then they are made here and undone on the way out,
# and every removal of a root stays on its own file system.
in_root() {
    local root=$1
    shift
    if unshare -m --propagation private true 2>/dev/null; then
        unshare -m --propagation private sh -euc '
            mount -t proc proc "$1/proc"
            mount -t devtmpfs devtmpfs "$1/dev"
            root=$1; shift
            exec chroot "$root" "$@"' sh "$root" "$@"
        return
    fi
    mount -t proc proc "$root/proc" || return
    if ! mount -t devtmpfs devtmpfs "$root/dev"; then
        umount "$root/proc"
        return 1
    fi
    local status=0
    chroot "$root" "$@" || status=$?
    umount "$root/dev"
    umount "$root/proc"
    return "$status"
}
