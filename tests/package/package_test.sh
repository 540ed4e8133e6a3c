#!/usr/bin/env bash
# Builds the Debian package of a build tree with CPack, unpacks it into a temporary root (dpkg -x) and runs the
# programs from there against a new demo database: the files in their places, the declared dependencies (each
# once), no maintainer scripts (nothing for ldconfig, nothing left behind by a purge), the programs finding their
# private library through the package's own RUNPATH, no build-tree path inside; and lintian, where installed,
# passes it.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
lintian_pid=
trap '[ -z "$lintian_pid" ] || kill "$lintian_pid" 2>/dev/null; wait; rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/out/*.deb)
# lintian, where installed, finds no error and no warning (the package's overrides say why for each); it runs
# beside the checks below and is waited for at the end.
if command -v lintian >/dev/null; then
    lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 &
    lintian_pid=$!
else
    echo "package test: lintian is not installed (scripts/install-deps installs it): not run"
fi

depends=$(dpkg-deb -f "$deb" Depends)
for need in libqt6widgets6 libqt6printsupport6 libodbc2 unixodbc libsqliteodbc libsodium23 fonts-liberation \
    qt6-qpa-plugins; do
    [[ ",$depends," == *[\ ,]$need[\ ,\(]* ]] || fail "Depends lacks $need: $depends"
done
twice=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//' | sort | uniq -d)
[ -z "$twice" ] || fail "Depends names $twice more than once: $depends"
# Nothing runs at installation or removal, so a purge leaves nothing behind and no ldconfig is called.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
[ "$control" = "control md5sums " ] || fail "control archive: $control"
suggests=$(dpkg-deb -f "$deb" Suggests)
[[ "$suggests" == *mdbtools* && "$suggests" == *odbc-postgresql* ]] || fail "Suggests: $suggests"

root="$work/root"
dpkg -x "$deb" "$root"
for file in usr/bin/vendrox usr/bin/vendrox-admin usr/bin/vendrox-score \
    usr/share/applications/no.brennvik.Vendrox.desktop usr/share/metainfo/no.brennvik.Vendrox.metainfo.xml \
    usr/share/icons/hicolor/16x16/apps/no.brennvik.Vendrox.png \
    usr/share/icons/hicolor/256x256/apps/no.brennvik.Vendrox.png; do
    [ -f "$root/$file" ] || fail "missing $file"
done
for file in usr/share/doc/vendrox/copyright usr/share/doc/vendrox/changelog.gz \
    usr/share/man/man1/vendrox.1.gz usr/share/man/man1/vendrox-admin.1.gz usr/share/man/man1/vendrox-score.1.gz \
    usr/share/bash-completion/completions/vendrox-admin usr/share/bash-completion/completions/vendrox-score; do
    [ -f "$root/$file" ] || fail "missing $file"
done
head -1 "$root/usr/share/doc/vendrox/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not machine-readable"
zcat "$root/usr/share/man/man1/vendrox-admin.1.gz" | grep -q '^\.TH "vendrox-admin" "1"' || fail "vendrox-admin(1) is not roff"
# Quenmar is the programs' private library: in /usr/lib/<triplet>/vendrox, not in a folder ldconfig reads.
library=$(find "$root/usr" -name 'libquenmar.so.*.*.*' -type f)
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
[ "$library" = "$root/usr/lib/$triplet/vendrox/libquenmar.so.5.5.12" ] || fail "the library is at ${library:-nowhere}"
! find "$root/usr/lib" -maxdepth 2 -type f | grep -q . || fail "files in a library folder of the system"
soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libquenmar.so.5 ] || fail "soname $soname"
[ -L "$(dirname "$library")/$soname" ] || fail "no $soname link beside the library"
! find "$root" -name 'libquenmar.so' | grep -q . || fail "the development link is packaged"

# No path of the build or source tree in any installed file: not in a RUNPATH, not in an embedded string. A
# sanitized build keeps the sanitizers' source locations in full (the compiler does not remap them), so there
# the programs' strings are left out and only their RUNPATH is read.
sanitized=$(sed -n 's/^VENDROX_SANITIZE:BOOL=//p' "$build/CMakeCache.txt")
while IFS= read -r -d '' file; do
    if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ]; then
        runpath=$(readelf -d "$file" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/\2/p')
        for tree in "$build" "$source"; do
            [[ "$runpath" != *"$tree"* ]] || fail "a build-tree RUNPATH in $file: $runpath"
        done
        [ "$sanitized" != ON ] || continue
    fi
    for tree in "$build" "$source"; do
        ! grep -qF "$tree" "$file" || fail "a build-tree path in: $file"
    done
done < <(find "$root" -type f -print0)

# The tools run from the unpacked tree, finding their library by the package's own path, not the build tree's.
unset LD_LIBRARY_PATH
bin="$root/usr/bin"
for program in vendrox vendrox-admin vendrox-score; do
    # vendrox answers these without a display.
    version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/$program" --version) ||
        fail "$program --version"
    [[ "$version" =~ ^$program\ [0-9.]+$'\n'Quenmar\ 5\.5\.12$ ]] || fail "$program --version: $version"
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/$program" --help | grep -q "^bruk: $program" ||
        fail "$program --help"
done
(cd "$work" && "$bin/vendrox-admin" demo "$work/Vendrox.db" >/dev/null) || fail "vendrox-admin demo"
printf 'hemmelig\n' | "$bin/vendrox-admin" --db "$work/Vendrox.db" user add kari --password-stdin | grep -q kari ||
    fail "vendrox-admin user add"
[ "$("$bin/vendrox-admin" --db "$work/Vendrox.db" user list)" = kari ] || fail "vendrox-admin user list"
# With no ODBC driver name registered at all, the tools find the SQLite driver by its file.
mkdir "$work/no-drivers" && : >"$work/no-drivers/odbcinst.ini"
ODBCSYSINI="$work/no-drivers" "$bin/vendrox-admin" demo "$work/Other.db" >/dev/null ||
    fail "vendrox-admin demo without a registered driver name"
columns="ID NAMN ADRESS TELEFON NATIONALITET HOMELANGUAGE UTBILDNING TESTAD_VID TESTLEDARE SEX AGE TESTDATE BORNDATE"
columns="$columns HANDEDNESS OTHER"
printf '%s\n' "$columns" | tr ' ' '\t' >"$work/input.tsv"
out=$("$bin/vendrox-score" --db "$work/Vendrox.db" "$work/input.tsv") || fail "vendrox-score: $out"
[ -n "$out" ] || fail "vendrox-score printed nothing"
if [ -n "$lintian_pid" ]; then
    status=0
    wait "$lintian_pid" || status=$?
    lintian_pid=
    [ "$status" -eq 0 ] || { grep -v '^running with root privileges' "$work/lintian.log" >&2; fail "lintian"; }
fi
echo "package test: $(basename "$deb") passed"
