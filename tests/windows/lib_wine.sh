# wine for the scripts that run the Windows programs on a display of their own. Source after
# tests/desktop/lib.sh, with wine_sh (tests/windows/wine.sh) and wine_root (its prefix) set.

windows() { bash "$wine_sh" "$wine_root" "$@"; }
# Starts a Windows program with its arguments as lib.sh's launch starts the program: it runs as the
# wine process itself (exec), so that its id and exit status are the program's.
run_windows() {
    printf '#!/bin/sh\nexec bash %q %q' "$wine_sh" "$wine_root" > "$tmp/run"
    printf ' %q' "$@" >> "$tmp/run"
    chmod +x "$tmp/run"
    prog=$tmp/run
    launch
}
trap 'windows --stop; cleanup' EXIT
