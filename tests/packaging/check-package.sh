#!/usr/bin/env bash
# Makes the Debian package of the source tree given as $1 with
# scripts/package.sh, in a fresh build folder (as on a fresh clone), and
# checks what it holds: both programs, the desktop entry, the icons, both
# manual pages (each the one of doc/, the simulator's naming every option its
# --help gives), and dependencies computed from the binaries.
set -euo pipefail
source=$(cd "$1" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! "$source/scripts/package.sh" "$out/build" >"$out/log" 2>&1; then
    tail -n 40 "$out/log"
    echo "scripts/package.sh failed on a fresh build folder"
    exit 1
fi
deb=$(ls "$out"/build/*.deb)
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
status=0
for f in ./usr/bin/ruvo \
         ./usr/bin/ruvo-linesim \
         ./usr/share/applications/ruvo.desktop \
         ./usr/share/icons/hicolor/scalable/apps/ruvo.svg \
         ./usr/share/icons/hicolor/48x48/apps/ruvo.png \
         ./usr/share/icons/hicolor/128x128/apps/ruvo.png \
         ./usr/share/man/man1/ruvo.1.gz \
         ./usr/share/man/man1/ruvo-linesim.1.gz; do
    grep -qxF "$f" <<<"$contents" || { echo "missing from the package: $f"; status=1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libc6; do
    grep -q "$lib" <<<"$depends" || { echo "Depends lacks $lib: $depends"; status=1; }
done
[ "$(dpkg-deb -f "$deb" Package)" = ruvo ] || { echo "package name is not ruvo"; status=1; }
[ $status -eq 0 ] || exit $status

dpkg-deb -x "$deb" "$out/root"
for program in ruvo ruvo-linesim; do
    gzip -dc "$out/root/usr/share/man/man1/$program.1.gz" | cmp -s - "$source/doc/$program.1" ||
        { echo "manual page of $program is not the one of doc/$program.1"; status=1; }
done
# Every option the simulator's --help gives is explained in its manual page
# (where roff writes each "-" as "\-").
help=$("$out/root/usr/bin/ruvo-linesim" --help) || { echo "ruvo-linesim --help failed"; exit 1; }
options=$(grep -oE -- '--[a-z][a-z0-9-]*' <<<"$help" | sort -u)
[ -n "$options" ] || { echo "ruvo-linesim --help names no option"; status=1; }
for option in $options; do
    grep -qF -- "${option//-/\\-}" "$source/doc/ruvo-linesim.1" ||
        { echo "doc/ruvo-linesim.1 does not explain $option"; status=1; }
done
exit $status
