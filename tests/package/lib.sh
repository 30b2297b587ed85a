# shellcheck shell=bash
# Shared by the package tests (sourced): the checks' tally, where the package is, and one test at a
# time on the machine.
#   source lib.sh SOURCE_DIR VERSION     the source tree and the CMake project's version
#   deb, app_id                     the package's file and the AppStream id
#   changes                         the .changes file beside it, which lists it and its debug symbols
#   set_deb ARCH                    points deb and changes at ARCH's package (default this machine's)
#   unpack                          the package's files under $tmp/root, or the end of the script
#   debug_symbols                   the debug symbols package holds those of every program of the
#                                   package, by build id (messages for each one missing)
src=$1 version=$2
here=${BASH_SOURCE[0]%/*}
# shellcheck source=tests/lib/helpers.sh
source "$here/../lib/helpers.sh"
# shellcheck source=tests/lib/checks.sh
source "$here/../lib/checks.sh"
set_deb() {
    deb=$src/dist/quorvelantis_${version}_$1.deb
    # shellcheck disable=SC2034 # for the scripts that source this
    changes=${deb%.deb}.changes
}
set_deb "$(dpkg-architecture -qDEB_HOST_ARCH)"
# shellcheck disable=SC2034 # for the scripts that source this
app_id=org.quorvelantis.Quorvelantis

# Every build directory's ctest runs these on the one dist/ and the one system: one at a time.
# Opened for reading, so that a test run by another user can take the lock root made.
lock=${TMPDIR:-/tmp}/quorvelantis-package-tests.lock
[ -e "$lock" ] || : > "$lock"
exec 8< "$lock"
flock 8

# None of the lines of FILE matches the extended regular expression.  none_of REGEX FILE
none_of() { ! grep -qE -- "$1" "$2"; }

# The programs under $tmp/root, each with its symbols in the debug package beside $deb.
debug_symbols() {
    local dbgsym=$src/dist/quorvelantis-dbgsym_${deb#*/quorvelantis_} program id
    [ -f "$dbgsym" ] || { echo "no debug symbols package at $dbgsym"; return; }
    dpkg-deb -c "$dbgsym" | awk '{ print $6 }' > "$tmp/dbgsym.files"
    for program in "$tmp"/root/usr/bin/*; do
        id=$(readelf -n "$program" | sed -n 's/^ *Build ID: //p')
        grep -qxF "./usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" "$tmp/dbgsym.files" ||
            echo "no debug symbols for ${program##*/} (build id '$id') in $dbgsym"
    done
}

unpack() {
    [ -f "$deb" ] || abort "no package at $deb (package_build writes it)"
    dpkg-deb -x "$deb" "$tmp/root" || abort "dpkg-deb cannot unpack $deb"
}
