# shellcheck shell=bash
# wine for the scripts that run the Windows programs on a display of their own (sourced after
# tests/lib/program.sh). The prefix's wineserver is stopped at exit.
#   source lib_wine.sh WINE_SH WINE_ROOT     tests/windows/wine.sh and the prefix's folder
#   windows COMMAND...              runs a Windows program, or wine.sh's --start, --stop, --path
#   run_windows PROGRAM [ARG...]    starts a Windows program as launch starts the program: it runs
#                                   as the wine process itself (exec), so that prog_pid and the exit
#                                   status are the program's
wine_sh=$1 wine_root=$2
# shellcheck disable=SC2154 # tmp: helpers.sh, sourced before
[ -d "$tmp" ] || { echo "lib_wine.sh: source tests/lib/program.sh first" >&2; exit 2; }

windows() { bash "$wine_sh" "$wine_root" "$@"; }

run_windows() {
    printf '#!/bin/sh\nexec bash %q %q' "$wine_sh" "$wine_root" > "$tmp/run"
    printf ' %q' "$@" >> "$tmp/run"
    chmod +x "$tmp/run"
    use_program "$tmp/run"
    launch
}

at_exit windows --stop
