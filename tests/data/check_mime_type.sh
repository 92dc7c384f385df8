#!/bin/sh
# The package's MIME type as shared-mime-info builds it into a database:
# a file named *.ledplay is text/x-ledplay, a kind of text/plain.
#   check_mime_type.sh MIME_PACKAGE.xml
set -eu
package=$1
command -v update-mime-database >/dev/null || { echo "update-mime-database is not installed: skipped"; exit 77; }
system=/usr/share/mime/packages/freedesktop.org.xml
[ -f "$system" ] || { echo "no $system: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/mime/packages"
cp "$system" "$package" "$work/mime/packages/"
# It warns on stderr of what it cannot take; any warning fails.
warnings=$(XDG_DATA_DIRS="$work" XDG_DATA_HOME="$work" update-mime-database "$work/mime" 2>&1 >/dev/null) || { echo "FAIL: $warnings"; exit 1; }
[ -z "$warnings" ] || { echo "FAIL: update-mime-database: $warnings"; exit 1; }
grep -qx '50:text/x-ledplay:\*\.ledplay' "$work/mime/globs2" || { echo "FAIL: no glob for *.ledplay"; exit 1; }
grep -qx 'text/x-ledplay text/plain' "$work/mime/subclasses" || { echo "FAIL: not a kind of text/plain"; exit 1; }
echo "*.ledplay is text/x-ledplay, a kind of text/plain"
