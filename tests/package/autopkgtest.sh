#!/usr/bin/env bash
# The package's own tests (debian/tests) run by autopkgtest on the package as built, in a throwaway
# Debian system: a fresh copy of a small one made with mmdebstrap, entered by autopkgtest's chroot
# runner. Then, there, apt-get purge must take every file of the package away again, a check that
# autopkgtest cannot make on a system it cannot restore. This machine's packages stay as they are.
#   autopkgtest.sh SOURCE_DIR VERSION
# The small system holds the tests' and the package's dependencies, so that no run downloads them;
# it is kept as a tarball in ~/.cache/quorvelantis (tools/debian-system.sh) and made again when
# they change. Skips (status 77) without root, which mmdebstrap and chroot need.
set -u
# shellcheck source=tests/package/lib.sh
source "$(dirname "$0")/lib.sh" "$1" "$2"
# shellcheck source=tools/debian-system.sh
source "$src/tools/debian-system.sh"
[ -f "$deb" ] || abort "no package at $deb (package_build writes it)"
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: not root, so no system is made or entered for the package's tests"
    exit 77
fi
[ ${#debian_sources[@]} -gt 0 ] || abort "no Debian archive among this machine's apt sources"

# Package names of a Depends field (the first of alternatives, no versions), less autopkgtest's @.
names() { tr ',' '\n' | sed -e 's/|.*//' -e 's/(.*//' -e 's/[[:space:]]//g' | grep -v -e '^@$' -e '^$'; }
# autopkgtest itself wants dpkg-dev in the system to read a source tree, and apt-utils to make a
# repository of the package there.
packages=$({ sed -n 's/^Depends://p' "$src/debian/tests/control" | names; dpkg-deb -f "$deb" Depends | names
    echo dpkg-dev apt-utils | tr ' ' '\n'; } |
    LC_ALL=C sort -u | paste -sd, -)
key=$( (echo "$debian_suite $packages" && cat "${debian_sources[@]}") | sha256sum | cut -c1-16)
tarball=$system_cache/testbed-$debian_suite-$key.tar
mkdir -p "$system_cache"
# One maker at a time; a tarball made for other lists goes after a week unused (another checkout
# may use it).
exec 9> "$system_cache/testbed.lock"
flock 9
if [ ! -f "$tarball" ]; then
    find "$system_cache" -maxdepth 1 -name 'testbed-*' -mtime +7 -delete
    echo "Making the package tests' system (once, in $tarball)..."
    mmdebstrap_ --mode=root --variant=apt --format=tar --include="$packages" "$debian_suite" "$tarball.new" \
        "${debian_sources[@]}" > "$tmp/mmdebstrap.log" 2>&1 || { tail -n 20 "$tmp/mmdebstrap.log"; abort "mmdebstrap failed"; }
    mv "$tarball.new" "$tarball"
fi
touch "$tarball"
flock -u 9
root=$tmp/testbed
mkdir "$root"
tar -C "$root" -xf "$tarball" || abort "cannot unpack $tarball"
chmod 755 "$root"
# Everything the tests need is in there: apt takes the package from autopkgtest's own folder, and
# nothing from the network, which the tests do not share (below).
rm -f "$root"/etc/apt/sources.list "$root"/etc/apt/sources.list.d/*
at_exit rm -rf --one-file-system "$root"

# Runs COMMAND with the system's /dev and /proc mounted, in a mount namespace of its own: the mounts
# end with it, however it ends. And in a network namespace of its own: the X server of a test there
# neither takes nor reaches a display of this machine's (their sockets' abstract names are the
# network namespace's).   in_testbed COMMAND...
in_testbed() {
    # shellcheck disable=SC2016 # expanded by the inner shell
    unshare --mount --propagation private --net -- bash -c \
        'mount --rbind /dev "$0/dev" && mount -t proc proc "$0/proc" && exec "$@"' "$root" "$@"
}

# The tests need debian/ and the golden frames, not the whole tree.
mkdir -p "$tmp/src/tests"
cp -r "$src/debian" "$tmp/src/"
cp -r "$src/tests/golden" "$tmp/src/tests/"
in_testbed autopkgtest --no-built-binaries --output-dir "$tmp/out" "$deb" "$tmp/src" -- chroot "$root" \
    > "$tmp/autopkgtest.log" 2>&1
status=$?
cat "$tmp/out/summary" 2> /dev/null
# On a failure, what each test printed (autopkgtest keeps it per test).
[ "$status" -eq 0 ] || tail -n 5 "$tmp/out"/*-std* 2> /dev/null || tail -n 40 "$tmp/autopkgtest.log"
expect "autopkgtest: status $status" test "$status" = 0

# --- Purged, nothing of it is left ------------------------------------------------------------
in_testbed chroot "$root" dpkg-query -L quorvelantis > "$tmp/files" 2>&1 || abort "the package is not installed in the test system"
while read -r path; do [ -d "$root$path" ] && echo "$path"; done < "$tmp/files" > "$tmp/dirs"
in_testbed chroot "$root" apt-get purge -y -q quorvelantis > "$tmp/purge.log" 2>&1
purge_status=$?
expect "apt-get purge: status $purge_status, $(tail -n 3 "$tmp/purge.log" | tr '\n' ' ')" test "$purge_status" = 0
left=()
while read -r path; do
    if grep -qxF "$path" "$tmp/dirs"; then
        # A directory stays only while it holds something of another package's, or another package
        # owns it (hicolor-icon-theme ships the theme's size folders empty).
        [ -d "$root$path" ] && [ -z "$(ls -A "$root$path")" ] &&
            ! chroot "$root" dpkg-query -S "$path" > /dev/null 2>&1 && left+=("$path/")
    elif [ -e "$root$path" ] || [ -L "$root$path" ]; then
        left+=("$path")
    fi
done < "$tmp/files"
expect "left behind after the purge: ${left[*]:0:5}" test ${#left[@]} -eq 0
finish
