#!/usr/bin/env bash
# The arm64 package, cross-built by `tools/dev package arm64`, checked as the amd64 one is: named for
# arm64 with the project's version, dependencies computed from its arm64 binaries, the same files as
# the amd64 package, lintian clean; and its replay tool, run under qemu-user, prints what the x86
# build's prints. Run in the cross build's system (tools/cross-chroot), after the amd64 package is
# built (tools/dev test arm64 does both).
#   arm64.sh SOURCE_DIR VERSION X86_REPLAY RANDOM_SCRIPT
set -u
reference=$3 random_script=$4
# shellcheck source=tests/package/lib.sh
source "$(dirname "$0")/lib.sh" "$1" "$2"
native_deb=$deb
set_deb arm64

rm -f "$deb"
bash "$src/tools/dev" package arm64 > "$tmp/build.log" 2>&1 || { tail -n 30 "$tmp/build.log"; abort "tools/dev package arm64 failed"; }
expect "tools/dev package arm64 named $(tail -n 1 "$tmp/build.log"), not $deb" test "$(tail -n 1 "$tmp/build.log")" = "$deb"
[ -f "$native_deb" ] || abort "no amd64 package at $native_deb to compare with (tools/dev package builds it)"

field() { dpkg-deb -f "$deb" "$1"; }
arm64_program() { file -b "$1" | grep -q 'ARM aarch64'; }
expect "package architecture $(field Architecture)" test "$(field Architecture)" = arm64
expect "package version $(field Version), project $version" test "$(field Version)" = "$version"
field Depends | tr ',|' '\n' | awk '{ print $1 }' > "$tmp/depends"
for lib in libc6 libsdl2-2.0-0 libstb0 libwayland-client0 libstdc++6; do
    expect "Depends lacks $lib: $(field Depends)" grep -qxF "$lib" "$tmp/depends"
done
# Debian's arm64 names, never those of the cross toolchain's copies (libc6-arm64-cross and the like).
expect "Depends names a cross package: $(field Depends)" none_of -cross "$tmp/depends"

# The same paths, modes and sizes of everything but the binaries.
listing() { dpkg-deb -c "$1" | awk '{ print $1, $6 }' | LC_ALL=C sort; }
listing "$native_deb" > "$tmp/native.files"
listing "$deb" > "$tmp/arm64.files"
expect "files differ from the amd64 package: $(diff "$tmp/native.files" "$tmp/arm64.files" | head -n 5 | tr '\n' ' ')" \
    cmp -s "$tmp/native.files" "$tmp/arm64.files"

unpack
for program in quorvelantis quorvelantis-replay; do
    expect "$program is not an arm64 program: $(file -b "$tmp/root/usr/bin/$program")" \
        arm64_program "$tmp/root/usr/bin/$program"
done

missing=$(debug_symbols)
expect "$missing" test -z "$missing"

lintian --allow-root --info --display-info --pedantic --fail-on error,warning "$changes" > "$tmp/lintian.log" 2>&1
status=$?
expect "lintian: status $status: $(grep -E '^[EW]: ' "$tmp/lintian.log" | head -n 5 | tr '\n' ' ')" test "$status" = 0

# The packaged replay tool: the golden scripts and a few random ones, as the x86 build prints them.
bash "$src/tests/replay/compare_replays.sh" "$reference" "$tmp/root/usr/bin/quorvelantis-replay" "$random_script" \
    "$src/tests/golden" 10 qemu-aarch64-static -L /usr/aarch64-linux-gnu > "$tmp/replays.log" 2>&1
status=$?
expect "the packaged replay differs from the x86 one: $(grep FAIL "$tmp/replays.log" | head -n 3 | tr '\n' ' ')" test "$status" = 0
echo "$(du -k "$deb" | cut -f1) KiB: $deb"
finish
