#!/usr/bin/env bash
# The replay tool built for Windows, run under wine, against the Linux one: the same bytes of
# --trace and --axes output for the golden scripts and for random scripts (compare_replays.sh); and
# the last frames of the golden scripts, written as PNG on Windows, equal the golden frames pixel
# for pixel.
#   replay_exact.sh WINE_SH WINE_ROOT WINDOWS_REPLAY LINUX_REPLAY RANDOM_SCRIPT XTOOL GOLDEN_DIR
set -u
wine_sh=$1 wine_root=$2 win_replay=$3 linux_replay=$4 random_script=$5 xtool=$6 golden=$7
here=$(dirname "$0")
# shellcheck source=tests/lib/helpers.sh
source "$here/../lib/helpers.sh"
# shellcheck source=tests/lib/checks.sh
source "$here/../lib/checks.sh"

# --- The golden frames, written on Windows ---------------------------------------------------------
for script in "$golden"/*.script; do
    name=$(basename "$script" .script)
    # A Windows path the tool opens as it is: wine's Z: drive is the whole file system.
    bash "$wine_sh" "$wine_root" "$win_replay" --png "Z:$tmp/$name.png" < "$script" > /dev/null 2> "$tmp/png.err"
    expect "golden $name: --png failed on Windows: $(cat "$tmp/png.err")" test -s "$tmp/$name.png"
    expect "golden $name: the Windows frame differs from the golden one in $("$xtool" diff "$tmp/$name.png" "$golden/$name.png" 2>&1) pixels" \
        test "$("$xtool" diff "$tmp/$name.png" "$golden/$name.png" 2>&1)" = 0
done

# --- Every script's trace and axes -----------------------------------------------------------------
bash "$here/../replay/compare_replays.sh" "$linux_replay" "$win_replay" "$random_script" "$golden" 60 \
    bash "$wine_sh" "$wine_root"
expect "the Windows replay tool's output differs from the Linux one's (above)" test $? = 0

finish
