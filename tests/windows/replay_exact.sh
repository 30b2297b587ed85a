#!/usr/bin/env bash
# The replay tool built for Windows, run under wine, against the Linux one: the same bytes of
# --trace and --axes output for the golden scripts and for random scripts of turning, dragging and
# keys at several screen sizes; and the last frames of the golden scripts, written as PNG on
# Windows, equal the golden frames pixel for pixel.
#   replay_exact.sh WINE_SH WINE_ROOT WINDOWS_REPLAY LINUX_REPLAY RANDOM_SCRIPT XTOOL GOLDEN_DIR
set -u
wine_sh=$1 wine_root=$2 win_replay=$3 linux_replay=$4 random_script=$5 xtool=$6 golden=$7
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passes=0 failures=0
expect() {
    local message=$1
    shift
    if "$@"; then passes=$((passes + 1)); else echo "FAIL: $message"; failures=$((failures + 1)); fi
}

# Runs both tools on a script; the outputs and exit statuses must be the same bytes.
#   compare NAME SCRIPT
compare() {
    local name=$1 script=$2
    "$linux_replay" --trace --axes < "$script" > "$tmp/linux.out" 2> "$tmp/linux.err"
    local linux_status=$?
    bash "$wine_sh" "$wine_root" "$win_replay" --trace --axes < "$script" > "$tmp/windows.out" 2> "$tmp/windows.err"
    local windows_status=$?
    expect "$name: status $windows_status on Windows, $linux_status on Linux: $(head -c 300 "$tmp/windows.err")" \
        test "$windows_status" = "$linux_status"
    expect "$name: the outputs differ from line $(cmp "$tmp/linux.out" "$tmp/windows.out" 2>&1 | sed -n 's/.* line \([0-9]*\).*/\1/p'): $(diff "$tmp/linux.out" "$tmp/windows.out" | head -n 4 | tr '\n' ' ')" \
        cmp -s "$tmp/linux.out" "$tmp/windows.out"
    expect "$name: no frames traced" grep -q '^frame 1$' "$tmp/linux.out"
}

# --- The screen saver's input, a round of its point at two screens -----------------------------
for size in "" "1365 767"; do
    # shellcheck disable=SC2086 # no size, or two words
    "$linux_replay" --saver-script 3600 $size > "$tmp/linux.out"
    # shellcheck disable=SC2086
    bash "$wine_sh" "$wine_root" "$win_replay" --saver-script 3600 $size > "$tmp/windows.out" 2> "$tmp/windows.err"
    expect "--saver-script 3600 $size: the outputs differ: $(diff "$tmp/linux.out" "$tmp/windows.out" | head -n 4 | tr '\n' ' ') $(head -c 200 "$tmp/windows.err")" \
        cmp -s "$tmp/linux.out" "$tmp/windows.out"
done

# --- The golden scripts, and their frames -----------------------------------------------------
for script in "$golden"/*.script; do
    name=$(basename "$script" .script)
    compare "golden $name" "$script"
    # A Windows path the tool opens as it is: wine's Z: drive is the whole file system.
    bash "$wine_sh" "$wine_root" "$win_replay" --png "Z:$tmp/$name.png" < "$script" > /dev/null 2> "$tmp/png.err"
    expect "golden $name: --png failed on Windows: $(cat "$tmp/png.err")" test -s "$tmp/$name.png"
    expect "golden $name: the Windows frame differs from the golden one in $("$xtool" diff "$tmp/$name.png" "$golden/$name.png" 2>&1) pixels" \
        test "$("$xtool" diff "$tmp/$name.png" "$golden/$name.png" 2>&1)" = 0
done

# --- Random scripts -------------------------------------------------------------------------------
# Each seed at one of these sizes: the usual ones, a portrait one, odd sizes whose halving
# truncates, and a tiny one whose limits are extreme.
sizes=("1024 768" "1920 1080" "600 800" "1366 767" "333 217" "3840 2160" "17 9" "800 600")
scripts=60
for ((seed = 1; seed <= scripts; seed++)); do
    size=${sizes[seed % ${#sizes[@]}]}
    # shellcheck disable=SC2086 # the size is two words
    "$random_script" "$seed" $size 150 > "$tmp/random.script"
    compare "random script $seed at ${size/ /x}" "$tmp/random.script"
done

echo "$passes passed, $failures failed ($(ls "$golden"/*.script | wc -l) golden scripts, $scripts random ones)"
[ "$failures" -eq 0 ]
