# shellcheck shell=bash
# Shared by the package tests (sourced): the checks' tally, where the package is, and one test at a
# time on the machine.
#   source lib.sh SOURCE_DIR VERSION     the source tree and the CMake project's version
#   deb, app_id                     the package's file and the AppStream id
#   unpack                          the package's files under $tmp/root, or the end of the script
src=$1 version=$2
here=${BASH_SOURCE[0]%/*}
# shellcheck source=tests/lib/helpers.sh
source "$here/../lib/helpers.sh"
# shellcheck source=tests/lib/checks.sh
source "$here/../lib/checks.sh"
deb=$src/dist/quorvelantis_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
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

unpack() {
    [ -f "$deb" ] || abort "no package at $deb (package_build writes it)"
    dpkg-deb -x "$deb" "$tmp/root" || abort "dpkg-deb cannot unpack $deb"
}
