# shellcheck shell=bash disable=SC2034 # the variables are for the scripts that source this
# What the throwaway Debian systems of the build and the tests are made from (sourced): this
# machine's release and its Debian sources, the archive it is known to reach (other vendors' are
# left out), and where the systems are kept.
#   debian_suite      this machine's release (bookworm)
#   debian_sources    its apt sources files that name Debian's archive, for mmdebstrap
#   system_cache      the folder that keeps the systems: QV_CHROOT_CACHE, or ~/.cache/quorvelantis
#   mmdebstrap_ ARGS  mmdebstrap, with no file open but the standard three
debian_sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && grep -qE '^[^#]*(deb\.debian\.org|/debian)' "$file" && debian_sources+=("$file")
done
debian_suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
system_cache=${QV_CHROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvelantis}

# mmdebstrap hands apt one of its pipes by number, in a command that /bin/sh (dash) runs, and dash
# takes only the numbers 0 to 9: under a test runner that leaves more files open, the pipe was 11
# and apt failed ("Bad fd number"). With only the standard three open, its pipes get low numbers.
#   mmdebstrap_ ARGS...
mmdebstrap_() {
    (
        for fd in /proc/self/fd/*; do
            fd=${fd##*/}
            [ "$fd" -le 2 ] || eval "exec $fd>&-"
        done
        exec mmdebstrap "$@"
    )
}
