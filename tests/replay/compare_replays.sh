#!/usr/bin/env bash
# Two builds of the replay tool must print the same frames and axes byte for byte: the x87 one and
# one on the software extended type, or one for another processor or system run under an emulator
# (qemu, node, wine). Runs the golden scripts and COUNT random scripts made from fixed seeds, each
# with --trace and --axes, and compares the screen saver's script (--saver-script) for a round of
# its point.
#   compare_replays.sh REFERENCE_REPLAY REPLAY RANDOM_SCRIPT GOLDEN_DIR COUNT [EMULATOR ARGS...]
# RANDOM_SCRIPT is tests/replay/random_script.cpp built; the emulator runs REPLAY alone.
set -u
reference=$1 replay=$2 random_script=$3 golden=$4 count=$5
shift 5
emulator=("$@")
# shellcheck source=tests/lib/helpers.sh
source "$(dirname "$0")/../lib/helpers.sh"
# shellcheck source=tests/lib/checks.sh
source "$(dirname "$0")/../lib/checks.sh"

[ -x "$reference" ] || abort "no reference replay tool at $reference: build the release preset first"

# Each seed at one of these screens: tiny ones whose limits are extreme, odd ones whose halving
# truncates, the usual ones, portrait ones and a large one. Short scripts, so that an emulated run
# stays quick, that still reach every drawing regime.
sizes=("1 1" "2 3" "64 48" "333 217" "640 480" "800 600" "1024 768" "1366 767" "1920 1080" "600 800"
    "1080 1920" "3840 2160")
steps=60

# Runs both tools on a script: the same output, status 0 from both.  same_output NAME SCRIPT
same_output() {
    local name=$1 script=$2 want got
    "$reference" --trace --axes < "$script" > "$tmp/reference" 2> "$tmp/reference.err"
    want=$?
    ${emulator[@]+"${emulator[@]}"} "$replay" --trace --axes < "$script" > "$tmp/other" 2> "$tmp/other.err"
    got=$?
    if [ "$want" -ne 0 ] || [ ! -s "$tmp/reference" ]; then
        fail "$name: the reference replay gave status $want: $(head -c 300 "$tmp/reference.err")"
    elif [ "$got" -ne 0 ]; then
        fail "$name: status $got: $(head -c 300 "$tmp/other.err")"
    elif ! cmp -s "$tmp/reference" "$tmp/other"; then
        fail "$name: the outputs differ, first at: $(diff "$tmp/reference" "$tmp/other" | head -n 6 | tr '\n' ' ')"
    else
        pass
    fi
}

# The screen saver's input, which the saver computes in the shared code of every build: a round of
# 3,600 frames, at the tool's default screen and at one whose halves truncate.
for size in "" "1365 767"; do
    # shellcheck disable=SC2086 # no size, or two words
    "$reference" --saver-script 3600 $size > "$tmp/reference" 2> "$tmp/reference.err"
    # shellcheck disable=SC2086
    ${emulator[@]+"${emulator[@]}"} "$replay" --saver-script 3600 $size > "$tmp/other" 2> "$tmp/other.err"
    if [ -s "$tmp/reference" ] && cmp -s "$tmp/reference" "$tmp/other"; then pass; else
        fail "--saver-script 3600 $size: the outputs differ: $(diff "$tmp/reference" "$tmp/other" | head -n 4 | tr '\n' ' ') $(head -c 200 "$tmp/other.err")"
    fi
done

for script in "$golden"/*.script; do
    same_output "$(basename "$script")" "$script"
done
for ((seed = 1; seed <= count; seed++)); do
    size=${sizes[seed % ${#sizes[@]}]}
    # shellcheck disable=SC2086 # the size is two words
    "$random_script" "$seed" $size $steps > "$tmp/script" || abort "random-script failed for seed $seed"
    same_output "random script $seed at ${size/ /x}" "$tmp/script"
done

finish
