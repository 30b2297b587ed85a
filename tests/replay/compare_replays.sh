#!/usr/bin/env bash
# Two builds of the replay tool must print the same frames and axes byte for byte: the x87 one and
# one on the software extended type, or one for another processor run under an emulator. Runs the
# golden scripts and COUNT random scripts made from fixed seeds, each with --trace and --axes, and
# compares the screen saver's script (--saver-script) for a round of its point.
#   compare_replays.sh REFERENCE_REPLAY REPLAY GOLDEN_DIR COUNT [EMULATOR ARGS...]
set -u
reference=$1 replay=$2 golden=$3 count=$4
shift 4
emulator=("$@")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passes=0
failures=0

# A screen, then moves across and far beyond it (turns up to the largest angle a pointer gives),
# drags through the zoom range, family toggles and runs of ticks: short, so that an emulated run
# stays quick, but reaching every drawing regime.
random_script() {
    awk -v seed="$1" 'BEGIN {
        srand(seed)
        split("1 1|2 3|64 48|320 200|640 480|800 600|1024 768|1366 768|1920 1080|600 800|1080 1920|3840 2160", sizes, "|")
        split(sizes[1 + int(rand() * 12)], wh, " ")
        w = wh[1]; h = wh[2]
        print "screen " w " " h
        for (i = 0; i < 40; ++i) {
            r = rand()
            if (r < 0.35) print "move " int(rand() * w) " " int(rand() * h)
            else if (r < 0.42) print "move " int(w / 2) " " int(h / 2)
            else if (r < 0.47) printf "move %d %d\n", (rand() < 0.5 ? -2147483648 : 2147483647), (rand() - 0.5) * 4294967295
            else if (r < 0.52) printf "move %d %d\n", (rand() - 0.5) * 200000, (rand() - 0.5) * 200000
            else if (r < 0.67) print "drag " int(rand() * w) " " int((rand() * 1.2 - 0.1) * h)
            else if (r < 0.75) print "key " (49 + int(rand() * 5))
            else print "tick " (1 + int(rand() * 6))
        }
        print "tick 2"
    }'
}

run_both() { # NAME SCRIPT_FILE
    "$reference" --trace --axes < "$2" > "$tmp/reference" 2> "$tmp/reference.err"
    local want=$?
    ${emulator[@]+"${emulator[@]}"} "$replay" --trace --axes < "$2" > "$tmp/other" 2> "$tmp/other.err"
    local got=$?
    if [ "$want" -ne 0 ] || [ ! -s "$tmp/reference" ]; then
        echo "FAIL: $1: the reference replay gave status $want: $(head -c 300 "$tmp/reference.err")"
        failures=$((failures + 1))
    elif [ "$got" -ne 0 ]; then
        echo "FAIL: $1: status $got: $(head -c 300 "$tmp/other.err")"
        failures=$((failures + 1))
    elif ! cmp -s "$tmp/reference" "$tmp/other"; then
        echo "FAIL: $1: the outputs differ, first at:"
        diff "$tmp/reference" "$tmp/other" | head -n 6
        failures=$((failures + 1))
    else
        passes=$((passes + 1))
    fi
}

# The screen saver's input, which the saver computes in the shared code of every build: a round of
# 3,600 frames, at the tool's default screen and at one whose halves truncate.
for size in "" "1365 767"; do
    # shellcheck disable=SC2086 # no size, or two words
    "$reference" --saver-script 3600 $size > "$tmp/reference" 2> "$tmp/reference.err"
    # shellcheck disable=SC2086
    ${emulator[@]+"${emulator[@]}"} "$replay" --saver-script 3600 $size > "$tmp/other" 2> "$tmp/other.err"
    if [ ! -s "$tmp/reference" ] || ! cmp -s "$tmp/reference" "$tmp/other"; then
        echo "FAIL: --saver-script 3600 $size: the outputs differ: $(diff "$tmp/reference" "$tmp/other" | head -n 4 | tr '\n' ' ') $(head -c 200 "$tmp/other.err")"
        failures=$((failures + 1))
    else
        passes=$((passes + 1))
    fi
done

for script in "$golden"/*.script; do
    run_both "$(basename "$script")" "$script"
done
for seed in $(seq 1 "$count"); do
    random_script "$seed" > "$tmp/script"
    run_both "random script $seed" "$tmp/script"
done

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
