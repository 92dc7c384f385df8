#!/bin/bash
# The Windows downloads under Wine, on a fresh prefix of their own: the
# installer, silently, puts both programs, the Start-menu entry and the
# uninstall entry in place; the installed ledsctl.exe runs; installing again
# over it works; the play files (.ledplay) open in the installed leds.exe
# for the user who installed; the uninstaller leaves nothing behind and
# takes only its own part of the extension's keys. The zip holds exactly
# the two programs, the licence and the read-me for this version.
#   check_downloads.sh SETUP.exe DOWNLOAD.zip VERSION WORK_DIR
set -euo pipefail
# A step that fails on its own ends the check: say which, and how.
trap 'echo "FAIL: line $LINENO: \"$BASH_COMMAND\" exited $?"' ERR
setup=$1
zip=$2
version=$3
work=$4
wine_tools=$(cd "$(dirname "$0")/../support/wine" && pwd)
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$work"
mkdir -p "$work/home"
export WINEPREFIX="$work/prefix" HOME="$work/home" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$wine_tools/make-wine-prefix.sh" "$WINEPREFIX" >"$work/prefix.log" 2>&1 || {
    cat "$work/prefix.log"; echo "FAIL: the Wine prefix could not be made"; exit 1; }

key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\LEDs'
entry() { "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^  */, ""); print }'; }
classes='HKCU\Software\Classes'
# A key's value (its default with no name), or nothing when it is not there.
value() {
    local which=(/ve)
    [ $# -lt 2 ] || which=(/v "$2")
    "$wine" reg query "$1" "${which[@]}" 2>/dev/null | tr -d '\r' |
        awk '$2 ~ /^REG_/ { sub(/^ *[^ ]* +REG_[A-Z_]+ */, ""); print; found = 1 } END { exit !found }'
}
has_key() { "$wine" reg query "$1" >/dev/null 2>&1; }
install_dir() { find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Programs/LEDs' -type d 2>/dev/null; }
shortcut() { find "$WINEPREFIX/drive_c/users" -path '*/Start Menu/Programs/LEDs.lnk' 2>/dev/null; }

check_installed() {
    local dir
    dir=$(install_dir)
    [ -n "$dir" ] || { fail "$1: no LEDs folder under AppData\\Local\\Programs"; return; }
    for file in leds.exe ledsctl.exe LICENSE.txt uninstall.exe; do
        [ -f "$dir/$file" ] || fail "$1: $file is not installed"
    done
    [ -n "$(shortcut)" ] || fail "$1: no Start-menu entry"
    [ "$(entry DisplayName)" = "LEDs" ] || fail "$1: uninstall entry's name is '$(entry DisplayName)'"
    [ "$(entry DisplayVersion)" = "$version" ] || fail "$1: uninstall entry's version is '$(entry DisplayVersion)'"
    [ -n "$(entry Publisher)" ] || fail "$1: no publisher"
    case "$(entry DisplayIcon)" in *'\leds.exe,0') ;; *) fail "$1: icon '$(entry DisplayIcon)'" ;; esac
    case "$(entry UninstallString)" in *'\uninstall.exe"') ;; *) fail "$1: uninstall command '$(entry UninstallString)'" ;; esac
    [ -n "$(entry EstimatedSize)" ] || fail "$1: no size"
    # Per user by default: nothing for the machine.
    if "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\LEDs' >/dev/null 2>&1; then
        fail "$1: an entry for all users"
    fi
    # The extension, its ProgID with the icon and the Open verb, per user.
    local exe
    exe="$(entry InstallLocation)\leds.exe"
    [ "$(value "$classes\.ledplay")" = "LEDs.Animation" ] || fail "$1: .ledplay is '$(value "$classes\.ledplay")'"
    value "$classes\.ledplay\OpenWithProgids" LEDs.Animation >/dev/null || fail "$1: not in .ledplay's OpenWithProgids"
    [ "$(value "$classes\LEDs.Animation\shell\open\command")" = "\"$exe\" \"%1\"" ] ||
        fail "$1: the Open verb is '$(value "$classes\LEDs.Animation\shell\open\command")'"
    [ "$(value "$classes\LEDs.Animation\DefaultIcon")" = "$exe,0" ] ||
        fail "$1: the icon is '$(value "$classes\LEDs.Animation\DefaultIcon")'"
    if has_key 'HKLM\Software\Classes\.ledplay'; then fail "$1: .ledplay registered for the machine"; fi
    local printed
    printed=$("$wine" "$dir/ledsctl.exe" --version 2>&1 | tr -d '\r')
    case "$printed" in *"$version"*) ;; *) fail "$1: installed ledsctl.exe --version printed '$printed'" ;; esac
}

"$wine" "$setup" /S
"$wineserver" -w
check_installed "first install"

# Over itself, as over an older version: same folder, same entry.
"$wine" "$setup" /S
"$wineserver" -w
check_installed "second install"
[ "$(install_dir | wc -l)" -eq 1 ] || fail "installing again made a second folder"

# The uninstaller copies itself away and returns at once unless _? names
# the folder; from a copy, it removes its own original too.
location=$(entry InstallLocation)
cp "$(install_dir)/uninstall.exe" "$work/uninstall-copy.exe"
"$wine" "$work/uninstall-copy.exe" /S "_?=$location"
"$wineserver" -w
[ -z "$(install_dir)" ] || fail "the uninstaller left $(install_dir): $(ls "$(install_dir)")"
[ -z "$(shortcut)" ] || fail "the uninstaller left the Start-menu entry"
if "$wine" reg query "$key" >/dev/null 2>&1; then fail "the uninstaller left its entry"; fi
for left in '.ledplay' 'LEDs.Animation'; do
    if has_key "$classes\$left"; then fail "the uninstaller left $classes\\$left"; fi
done

# Installed again, and another program also opens .ledplay files and took
# the extension's default: the uninstaller removes only what is its own.
"$wine" "$setup" /S
"$wineserver" -w
check_installed "third install"
"$wine" reg add "$classes\.ledplay\OpenWithProgids" /v Other.Player /t REG_SZ /d "" /f >/dev/null 2>&1
"$wine" reg add "$classes\.ledplay" /ve /t REG_SZ /d Other.Player /f >/dev/null 2>&1
"$wine" "$(install_dir)/uninstall.exe" /S "_?=$(entry InstallLocation)"
"$wineserver" -w
[ "$(value "$classes\.ledplay")" = "Other.Player" ] || fail "the uninstaller took another program's .ledplay default"
value "$classes\.ledplay\OpenWithProgids" Other.Player >/dev/null ||
    fail "the uninstaller took another program's entry in OpenWithProgids"
if value "$classes\.ledplay\OpenWithProgids" LEDs.Animation >/dev/null; then
    fail "the uninstaller left LEDs.Animation in OpenWithProgids"
fi
if has_key "$classes\LEDs.Animation"; then fail "the uninstaller left LEDs.Animation beside another program's"; fi

# The zip: exactly these four, the read-me titled with this version and
# underlined to its length, no placeholder left in it.
listed=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
[ "$listed" = "LICENSE.txt README.txt leds.exe ledsctl.exe " ] || fail "the zip holds: $listed"
mkdir "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$zip" README.txt)
readme=$(tr -d '\r' <"$work/zip/README.txt")
title=$(sed -n 1p <<<"$readme")
[ "$title" = "LEDs $version for Windows" ] || fail "the read-me is titled '$title'"
[ "$(sed -n 2p <<<"$readme")" = "$(sed 's/./=/g' <<<"$title")" ] || fail "the read-me's title is not underlined to its length"
! grep -n '@[A-Za-z_]*@' <<<"$readme" || fail "the read-me has a placeholder left"

[ "$failures" -eq 0 ] && echo "ok: installed, installed again, uninstalled, with .ledplay registered and removed; the zip holds $listed"
exit $((failures > 0))
