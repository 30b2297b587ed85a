# Shared by the package tests (sourced): the checks' tally from the desktop tests, and where the
# package is.  The sourcing script sets src (the source tree) and version (the CMake project's).
source "$(dirname "${BASH_SOURCE[0]}")/../desktop/lib.sh"
deb=$src/dist/quorvelantis_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
app_id=org.quorvelantis.Quorvelantis

# Every build directory's ctest runs these on the one dist/ and the one system: one at a time.
# Opened for reading, so that a test run by another user can take the lock root made.
lock=${TMPDIR:-/tmp}/quorvelantis-package-tests.lock
[ -e "$lock" ] || : > "$lock"
exec 8< "$lock"
flock 8

# The package's files under $tmp/root, or the script ends: nothing else can be checked.
unpack() {
    [ -f "$deb" ] || abort "no package at $deb (package_build writes it)"
    dpkg-deb -x "$deb" "$tmp/root" || abort "dpkg-deb cannot unpack $deb"
}
