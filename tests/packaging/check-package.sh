#!/usr/bin/env bash
# Makes the Debian package of the source tree given as $1 with
# scripts/package.sh, in a fresh build folder (as on a fresh clone), and
# checks what it holds: the programs, the desktop entry, the icons, the
# manual pages (each the one of doc/, the simulator's and ruvo-cli's naming
# every option their --help gives, ruvo-cli's every command), dependencies
# computed from the binaries, and ruvo-cli linked without Qt.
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
         ./usr/bin/ruvo-cli \
         ./usr/share/applications/ruvo.desktop \
         ./usr/share/icons/hicolor/scalable/apps/ruvo.svg \
         ./usr/share/icons/hicolor/48x48/apps/ruvo.png \
         ./usr/share/icons/hicolor/128x128/apps/ruvo.png \
         ./usr/share/man/man1/ruvo.1.gz \
         ./usr/share/man/man1/ruvo-linesim.1.gz \
         ./usr/share/man/man1/ruvo-cli.1.gz; do
    grep -qxF "$f" <<<"$contents" || { echo "missing from the package: $f"; status=1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libc6; do
    grep -q "$lib" <<<"$depends" || { echo "Depends lacks $lib: $depends"; status=1; }
done
[ "$(dpkg-deb -f "$deb" Package)" = ruvo ] || { echo "package name is not ruvo"; status=1; }
[ $status -eq 0 ] || exit $status

dpkg-deb -x "$deb" "$out/root"
for program in ruvo ruvo-linesim ruvo-cli; do
    gzip -dc "$out/root/usr/share/man/man1/$program.1.gz" | cmp -s - "$source/doc/$program.1" ||
        { echo "manual page of $program is not the one of doc/$program.1"; status=1; }
done
# Every option a program's --help gives is explained in its manual page
# (where roff writes each "-" as "\-"); $1 the program, the rest a command.
explains_options() {
    local page=$source/doc/$1.1
    local help
    help=$("$out/root/usr/bin/$1" "${@:2}" --help) || { echo "$* --help failed"; return 1; }
    local options
    options=$(grep -oE -- '--[a-z][a-z0-9-]*' <<<"$help" | sort -u)
    [ -n "$options" ] || { echo "$* --help names no option"; return 1; }
    local missing=0
    for option in $options; do
        grep -qF -- "${option//-/\\-}" "$page" ||
            { echo "doc/$1.1 does not explain $option of $*"; missing=1; }
    done
    return $missing
}
explains_options ruvo-linesim || status=1
for command in "" ports dump send "transfer send" "transfer recv" "test send" "test recv" \
               monitor capture; do
    # shellcheck disable=SC2086 # a command of two words is two arguments
    explains_options ruvo-cli $command || status=1
    [ -z "$command" ] || grep -qF ".SS $command" "$source/doc/ruvo-cli.1" ||
        { echo "doc/ruvo-cli.1 has no section on $command"; status=1; }
done
# The command-line program runs where no desktop is: no Qt behind it.
if objdump -p "$out/root/usr/bin/ruvo-cli" | grep -E 'NEEDED +libQt'; then
    echo "ruvo-cli links Qt"
    status=1
fi
exit $status
