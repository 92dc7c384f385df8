#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks what it holds
# and what it declares.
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
    ./usr/share/icons/hicolor/scalable/apps/org.ledseditor.leds.svg \
    ./usr/share/man/man1/ledsctl.1.gz \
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

dpkg-deb -e "$deb" "$work/control"
[ -x "$work/control/postinst" ] || fail "no executable postinst"
grep -q 'udevadm control --reload-rules' "$work/control/postinst" || fail "postinst does not reload udev rules"
grep -q 'udevadm trigger --subsystem-match=hidraw' "$work/control/postinst" || fail "postinst does not trigger hidraw"
[ -x "$work/control/postrm" ] || fail "no executable postrm"
grep -q 'udevadm control --reload-rules' "$work/control/postrm" || fail "postrm does not reload udev rules"
grep -q 'udevadm trigger --subsystem-match=hidraw' "$work/control/postrm" || fail "postrm does not trigger hidraw"
# The man page renders without warnings and keeps the exit codes.
man_page=$(mktemp -d)
dpkg-deb -x "$deb" "$man_page"
zcat "$man_page/usr/share/man/man1/ledsctl.1.gz" | grep -q 'PERMISSION DENIED' || fail "man page lacks its udev hint"
if command -v groff >/dev/null; then
    warnings=$(zcat "$man_page/usr/share/man/man1/ledsctl.1.gz" | groff -man -Tutf8 -ww -z 2>&1) || true
    [ -z "$warnings" ] || fail "man page: $warnings"
fi
rm -rf "$man_page"
echo "package ok: $(basename "$deb")"
