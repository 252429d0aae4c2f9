#!/usr/bin/env bash
# Builds the Debian package from the build directory given as $1 and checks
# what it holds: the program, the desktop entry, the icons, the manual page,
# and dependencies computed from the binary.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/*.deb)
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
status=0
for f in ./usr/bin/ruvo \
         ./usr/share/applications/ruvo.desktop \
         ./usr/share/icons/hicolor/scalable/apps/ruvo.svg \
         ./usr/share/icons/hicolor/48x48/apps/ruvo.png \
         ./usr/share/icons/hicolor/128x128/apps/ruvo.png \
         ./usr/share/man/man1/ruvo.1.gz; do
    grep -qxF "$f" <<<"$contents" || { echo "missing from the package: $f"; status=1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libc6; do
    grep -q "$lib" <<<"$depends" || { echo "Depends lacks $lib: $depends"; status=1; }
done
[ "$(dpkg-deb -f "$deb" Package)" = ruvo ] || { echo "package name is not ruvo"; status=1; }
# The manual page must be readable as a manual page.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/ruvo.1.gz | gzip -dc |
    grep -q '^\.SH COM NUMBERS' || { echo "manual page is not the one of doc/ruvo.1"; status=1; }
exit $status
