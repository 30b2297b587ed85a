# Shared by the real-window and real-desktop tests (sourced, not run): checks and their tally,
# display servers and helpers started in the background, the program, screenshots and the replay
# tool's frames. The sourcing script sets prog, replay and xtool first.
set -u
# Only what a test sets reaches the program: no hints from the caller's SDL_* variables, and no
# Wayland session of the caller's to open the window on.
unset WAYLAND_DISPLAY $(compgen -e | grep '^SDL_')
tmp=$(mktemp -d)
helper_pids=()
prog_pid=
passes=0 failures=0

# QV_SHOTS=DIR keeps the screenshots for looking at.
cleanup() {
    [ -n "${QV_SHOTS:-}" ] && mkdir -p "$QV_SHOTS" && cp "$tmp"/*.png "$QV_SHOTS"/ 2>/dev/null
    [ -n "$prog_pid" ] && kill -9 "$prog_pid" 2>/dev/null
    local i
    for ((i = ${#helper_pids[@]} - 1; i >= 0; i--)); do
        kill "${helper_pids[i]}" 2>/dev/null && wait "${helper_pids[i]}" 2>/dev/null
    done
    rm -rf "$tmp"
}
trap cleanup EXIT

expect() {
    local message=$1
    shift
    if "$@"; then pass; else fail "$message"; fi
}
pass() { passes=$((passes + 1)); }
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

# The closing tally; the script's status.
finish() {
    echo "$passes passed, $failures failed"
    [ "$failures" -eq 0 ]
}

# Something every later check needs is missing: one failure, the tally, the end.
abort() {
    fail "$1"
    finish
    exit 1
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Runs COMMAND... until it succeeds, a tenth of a second apart, for at most $1 seconds.
poll() {
    local end=$(($(now_ms) + $1 * 1000))
    shift
    until "$@"; do
        [ "$(now_ms)" -lt "$end" ] || return 1
        sleep 0.1
    done
}

# Starts a helper in the background with its output in $tmp/NAME.log; it ends with the script.
#   background NAME COMMAND...
background() {
    local name=$1
    shift
    "$@" > "$tmp/$name.log" 2>&1 &
    helper_pids+=($!)
}

# Starts an X server that picks a free display itself and writes its number to a descriptor;
# exports DISPLAY and sets server_pid, or ends the script.  start_server NAME COMMAND...
start_server() {
    local name=$1
    shift
    exec 5> "$tmp/$name.display"
    "$@" -displayfd 5 > "$tmp/$name.log" 2>&1 &
    server_pid=$!
    exec 5>&-
    helper_pids+=("$server_pid")
    local end=$(($(now_ms) + 15000))
    until [ -s "$tmp/$name.display" ]; do
        kill -0 "$server_pid" 2> /dev/null && [ "$(now_ms)" -lt "$end" ] ||
            abort "$1 did not start: $(tail -n 3 "$tmp/$name.log" | tr '\n' ' ')"
        sleep 0.05
    done
    export DISPLAY=:$(head -n1 "$tmp/$name.display")
}

# Starts the program with its output in $tmp/out and $tmp/err; prog_pid holds its id.
#   launch [env ASSIGNMENTS...]
launch() {
    if [ $# -gt 0 ]; then env "$@" "$prog" > "$tmp/out" 2> "$tmp/err" &
    else "$prog" > "$tmp/out" 2> "$tmp/err" &
    fi
    prog_pid=$!
}

# Waits for the program's X window; win holds its id, or window_missing says what went wrong.
wait_window() {
    win=$("$xtool" wait Quorvelantis 5000) && return 0
    window_missing="no window appeared within 5 s: $(head -c 300 "$tmp/err" | tr '\n' ' ')"
    return 1
}

# Waits up to $1 seconds for the program to end; status holds its exit status (or "running").
wait_exit() {
    local limit=$1 i
    status=running
    for ((i = 0; i < limit * 20; i++)); do
        if ! kill -0 "$prog_pid" 2>/dev/null; then
            wait "$prog_pid"
            status=$?
            prog_pid=
            return
        fi
        sleep 0.05
    done
}

stop_program() {
    [ -n "$prog_pid" ] && { kill -9 "$prog_pid" 2>/dev/null; wait "$prog_pid" 2>/dev/null; prog_pid=; }
    return 0
}

shot() { "$xtool" shot "$@"; }
# same A.png B.png [X0 Y0 X1 Y1]: equal pixel for pixel, outside the box when one is given.
same() { [ "$("$xtool" diff "$@")" = 0 ]; }
# How many pixels differ, or why they cannot be compared.
differing() { "$xtool" diff "$@"; }

# The replay tool's first frame on a W x H screen, pointer untouched.  first_frame W H OUT.png
first_frame() {
    printf 'screen %d %d\ntick 1\n' "$1" "$2" | "$replay" --png "$3" > /dev/null
}

# Prints the first k in FIRST..$3 (FIRST defaults to 0) for which the replay of "$1" followed by
# "tick k" then "$2" on a W x H screen draws exactly the screenshot $4.
#   find_frame BEFORE AFTER MOST PNG [FIRST]
find_frame() {
    local before=$1 after=$2 most=$3 png=$4 k
    for ((k = ${5:-0}; k <= most; k++)); do
        { printf 'screen %d %d\n%b' "$W" "$H" "$before"; [ "$k" -gt 0 ] && echo "tick $k"; printf '%b' "$after"; } > "$tmp/try.script"
        "$replay" --png "$tmp/try.png" < "$tmp/try.script" > /dev/null || return 1
        if same "$tmp/try.png" "$png"; then
            echo "$k"
            return 0
        fi
    done
    return 1
}

# Key 3 hides the orange family, then Esc ends the program with status 0. BEFORE is a screenshot with
# the family shown; TAKE is the command that takes one (OUT.png as its argument).
#   key3_then_esc WHERE BEFORE.png TAKE
key3_then_esc() {
    local where=$1 before=$2 take=$3 orange
    orange=$("$xtool" count "$before" FF7700)
    xdotool key 3
    no_orange() { "$take" "$tmp/key3.png" && [ "$("$xtool" count "$tmp/key3.png" FF7700)" = 0 ]; }
    if [ "$orange" -gt 0 ] && poll 2 no_orange; then pass; else
        fail "key 3 $where: orange pixels $orange before, $("$xtool" count "$tmp/key3.png" FF7700) after"
    fi
    xdotool key Escape
    wait_exit 2
    expect "Esc $where: status $status within two seconds: $(cat "$tmp/err")" test "$status" = 0
}

# Poll until the window covers the primary at X Y W H and shows the replay frame at W x H.
#   check_primary WHAT X Y W H
check_primary() {
    local what=$1 x=$2 y=$3 w=$4 h=$5
    first_frame "$w" "$h" "$tmp/expected-$w.png"
    covers() { [ "$("$xtool" geometry "$win")" = "$x $y $w $h" ]; }
    if poll 3 covers; then pass; else
        fail "$what: window at $("$xtool" geometry "$win"), not the primary monitor's $x $y $w $h"
    fi
    showing() { shot "$tmp/primary-$w.png" "$x" "$y" "$w" "$h" && same "$tmp/primary-$w.png" "$tmp/expected-$w.png"; }
    if poll 3 showing; then pass; else
        fail "$what: the primary monitor differs from the replay frame at ${w}x$h in $(differing "$tmp/primary-$w.png" "$tmp/expected-$w.png") pixels"
    fi
}

# With the program showing the still picture on a W x H output that SHOT (a command given the PNG's
# path) reads: the pointer off the centre turns the picture, judged between two shots so that a
# cursor the compositor draws cannot pass for it; back on the centre pixel it stops; Esc ends the
# program with status 0.  turns_and_stops WHAT SHOT W H
turns_and_stops() {
    local what=$1 shot=$2 w=$3 h=$4
    xdotool mousemove $((w / 2 + 100)) $((h / 2 + 60))
    sleep 0.5
    "$shot" "$tmp/$what-turning-a.png"
    sleep 0.3
    "$shot" "$tmp/$what-turning-b.png"
    expect "$what: the pointer off the centre did not turn the picture" \
        test "$(differing "$tmp/$what-turning-a.png" "$tmp/$what-turning-b.png")" != 0
    xdotool mousemove $((w / 2)) $((h / 2))
    sleep 0.5
    "$shot" "$tmp/$what-b.png"
    sleep 0.5
    "$shot" "$tmp/$what-c.png"
    expect "$what: the pointer back on the centre pixel did not stop the turn ($(differing "$tmp/$what-b.png" "$tmp/$what-c.png") pixels moved)" \
        same "$tmp/$what-b.png" "$tmp/$what-c.png"
    xdotool key Escape
    wait_exit 2
    expect "$what: Esc gave status $status within two seconds: $(head -c 300 "$tmp/err")" test "$status" = 0
}
