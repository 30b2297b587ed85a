# shellcheck shell=bash disable=SC2034 # the variables are for the scripts that source this
# What the throwaway Debian systems of the build and the tests are made from (sourced): this
# machine's release and its Debian sources, the archive it is known to reach (other vendors' are
# left out), and where the systems are kept.
#   debian_suite      this machine's release (bookworm)
#   debian_sources    its apt sources files that name Debian's archive, for mmdebstrap
#   system_cache      the folder that keeps the systems: QV_CHROOT_CACHE, or ~/.cache/quorvelantis
debian_sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && grep -qE '^[^#]*(deb\.debian\.org|/debian)' "$file" && debian_sources+=("$file")
done
debian_suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
system_cache=${QV_CHROOT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvelantis}
