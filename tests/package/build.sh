#!/usr/bin/env bash
# Builds the package once for the package tests (`tools/dev package`), then checks what the others
# take for granted: its name and version, dependencies computed from the binaries, every file a
# desktop, man and the package manager look for, the hardened binaries and their debug symbols.
#   build.sh SOURCE_DIR VERSION
set -u
# shellcheck source=tests/package/lib.sh
source "$(dirname "$0")/lib.sh" "$1" "$2"

rm -f "$deb"
bash "$src/tools/dev" package > "$tmp/build.log" 2>&1 || { tail -n 30 "$tmp/build.log"; abort "tools/dev package failed"; }
expect "tools/dev package named $(tail -n 1 "$tmp/build.log"), not $deb" test "$(tail -n 1 "$tmp/build.log")" = "$deb"
unpack

field() { dpkg-deb -f "$deb" "$1"; }
expect "package version $(field Version), project $version" test "$(field Version)" = "$version"
# The libraries come from dpkg-shlibdeps: SDL2 for the window, stb for the PNG files.
field Depends | tr ',|' '\n' | awk '{ print $1 }' > "$tmp/depends"
for lib in libc6 libsdl2-2.0-0 libstb0 libstdc++6; do
    expect "Depends lacks $lib: $(field Depends)" grep -qxF "$lib" "$tmp/depends"
done

for path in usr/bin/quorvelantis usr/bin/quorvelantis-replay \
    usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml \
    usr/share/man/man6/quorvelantis.6.gz usr/share/man/man1/quorvelantis-replay.1.gz \
    usr/share/doc/quorvelantis/copyright usr/share/doc/quorvelantis/changelog.gz \
    usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/$app_id.png; do
    expect "the package lacks /$path" test -f "$tmp/root/$path"
done
# Debian's hardening, bind-now included (which only hardening=+all asks for); the symbols in the
# debug package that dh makes.
hardened() { readelf -d "$1" | grep -qE 'Flags:.* NOW.* PIE'; }
for program in "$tmp"/root/usr/bin/*; do
    expect "${program##*/} is not a position-independent program bound at start: $(readelf -d "$program" | grep FLAGS)" \
        hardened "$program"
done
missing=$(debug_symbols)
expect "$missing" test -z "$missing"
# Nothing outside /usr, and nothing a build left behind.
others=$(cd "$tmp/root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
expect "files outside /usr: $others" test -z "$others"
echo "$(du -k "$deb" | cut -f1) KiB: $deb"
finish
