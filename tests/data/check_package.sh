#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks what it holds,
# what it declares and what its maintainer scripts do.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
deb=$(ls "$work"/leds_*_*.deb)

files=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort)
expected=$(printf '%s\n' \
    ./usr/bin/leds \
    ./usr/bin/ledsctl \
    ./usr/lib/udev/rules.d/70-leds-matrix.rules \
    ./usr/share/applications/org.ledseditor.leds.desktop \
    ./usr/share/doc/leds/changelog.gz \
    ./usr/share/doc/leds/copyright \
    ./usr/share/icons/hicolor/scalable/apps/org.ledseditor.leds.svg \
    ./usr/share/man/man1/leds.1.gz \
    ./usr/share/man/man1/ledsctl.1.gz \
    ./usr/share/mime/packages/org.ledseditor.leds.xml \
    ./usr/share/metainfo/org.ledseditor.leds.metainfo.xml | sort)
if [ "$files" != "$expected" ]; then
    echo "package files differ:"; diff <(echo "$expected") <(echo "$files") || true; exit 1
fi

field() { dpkg-deb -f "$deb" "$1"; }
fail() { echo "$*"; exit 1; }
[ "$(field Package)" = leds ] || fail "Package: $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
for dep in libqt6widgets6 libqt6gui6 libqt6core6 libudev1; do
    field Depends | grep -q "$dep" || fail "Depends lacks $dep: $(field Depends)"
done
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Version)" ] || fail "no Version"

version=$(field Version)
root=$work/root
dpkg-deb -x "$deb" "$root"

# Installed programs find their libraries where the system keeps them: an
# RPATH or RUNPATH would only send the loader looking elsewhere first. They
# are bound at start, as Debian hardens its programs.
for program in leds ledsctl; do
    dynamic=$(readelf -d "$root/usr/bin/$program") || fail "readelf cannot read $program"
    ! grep -E 'R(UN)?PATH' <<<"$dynamic" || fail "$program carries a library search path"
    grep -q 'BIND_NOW' <<<"$dynamic" || fail "$program is not bound at start"
done

# The man pages render without warnings and name the package's version;
# ledsctl's keeps its udev hint.
for page in leds ledsctl; do
    text=$(zcat "$root/usr/share/man/man1/$page.1.gz")
    head -n1 <<<"$text" | grep -q "\"leds $version\"" || fail "$page.1 is not for version $version: $(head -n1 <<<"$text")"
    if command -v groff >/dev/null; then
        warnings=$(groff -man -Tutf8 -ww -z 2>&1 <<<"$text") || true
        [ -z "$warnings" ] || fail "$page.1: $warnings"
    fi
done
zcat "$root/usr/share/man/man1/ledsctl.1.gz" | grep -q 'PERMISSION DENIED' || fail "ledsctl.1 lacks its udev hint"

# The changelog's latest entry and the AppStream data's latest release are
# this version; the copyright file is machine-readable and carries the
# licence.
latest=$(zcat "$root/usr/share/doc/leds/changelog.gz" | head -n1)
[ "$latest" = "leds ($version) unstable; urgency=medium" ] || fail "changelog's latest entry: $latest"
release=$(grep -m1 -o '<release version="[^"]*"' "$root/usr/share/metainfo/org.ledseditor.leds.metainfo.xml")
[ "$release" = "<release version=\"$version\"" ] || fail "AppStream's latest release: $release"
copyright=$root/usr/share/doc/leds/copyright
head -n1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
    fail "copyright file is not machine-readable"
grep -q '^License: Expat$' "$copyright" || fail "copyright file names no licence"
grep -q '^ THE SOFTWARE IS PROVIDED "AS IS"' "$copyright" || fail "copyright file lacks the licence text"
! grep -q '@' "$copyright" || fail "copyright file has a placeholder left"

# The maintainer scripts tell udev only when its daemon answers, and say
# nothing otherwise. udevadm is a fake that logs its calls and answers the
# ping as the daemon would, or as udevadm does where none runs.
dpkg-deb -e "$deb" "$work/control"
mkdir "$work/bin"
cat >"$work/bin/udevadm" <<'FAKE'
#!/bin/sh
echo "$*" >>"$UDEVADM_LOG"
case "$*" in
    "control --ping"*) [ "$UDEV_RUNNING" = yes ] && exit 0
        echo "Failed to send a ping message: No such file or directory" >&2; exit 1 ;;
    "control --reload-rules") [ "$UDEV_RUNNING" = yes ] && exit 0
        echo "Failed to send reload request: No such file or directory" >&2; exit 1 ;;
esac
FAKE
chmod +x "$work/bin/udevadm"
told='control --reload-rules
trigger --subsystem-match=hidraw --action=change'
#     script   argument  udev  udevadm calls after the ping
while read -r script argument running expected; do
    [ -x "$work/control/$script" ] || fail "no executable $script"
    : >"$work/udevadm.log"
    output=$(PATH="$work/bin:$PATH" UDEVADM_LOG="$work/udevadm.log" UDEV_RUNNING=$running \
        "$work/control/$script" "$argument" 2>&1) || fail "$script $argument (udev $running) failed: $output"
    [ -z "$output" ] || fail "$script $argument (udev $running) printed: $output"
    calls=$(grep -v '^control --ping' "$work/udevadm.log" || true)
    case $expected in
        told) [ "$calls" = "$told" ] || fail "$script $argument (udev $running) called: $calls" ;;
        none) [ -z "$calls" ] || fail "$script $argument (udev $running) called: $calls" ;;
    esac
done <<'CASES'
postinst configure yes told
postinst configure no  none
postrm   remove    yes told
postrm   purge     yes told
postrm   remove    no  none
postrm   upgrade   yes none
CASES
echo "package ok: $(basename "$deb")"
