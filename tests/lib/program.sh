# shellcheck shell=bash
# The program under test on a display (sourced by the real-window, desktop, Windows and package
# tests): starting and ending it, its window, screenshots, the replay tool's frames, and the checks
# several tests share.
#   source program.sh PROGRAM REPLAY XTOOL     the program, the replay tool and tests/desktop/xtool
# QV_SHOTS=DIR keeps the screenshots for looking at.
#   use_program PROGRAM             the program launch starts from now on
#   launch [NAME=VALUE | -u NAME]...   starts it with that environment; prog_pid holds its id, its
#                                   output goes to $tmp/out and $tmp/err
#   wait_window                     prints the id of its X window once it shows, within 5 s
#   no_window                       says why wait_window failed
#   wait_exit SECONDS               waits for it to end; returns its status, 124 if it still runs
#   stop_program                    ends it, if it runs
#   shot OUT.png [X Y W H]          a screenshot of the X screen, or of the box given
#   same A.png B.png [X0 Y0 X1 Y1]  equal pixel for pixel (outside the box, when one is given)
#   differing A.png B.png [BOX]     how many pixels differ, or why they cannot be compared
#   shows [--outside X0 Y0 X1 Y1] EXPECTED.png OUT.png TAKE [ARG...]   a screenshot, taken as
#                                   TAKE OUT.png ARG..., equals EXPECTED (outside the box)
#   first_frame W H OUT.png         the replay tool's first frame on a W x H screen, pointer untouched
#   find_frame W H BEFORE AFTER MOST PNG [FIRST]   the frame a screenshot shows (see there)
# shellcheck source=tests/lib/helpers.sh
source "${BASH_SOURCE[0]%/*}/helpers.sh"
# shellcheck source=tests/lib/checks.sh
source "${BASH_SOURCE[0]%/*}/checks.sh"

prog=$1 replay=$2 xtool=$3
prog_pid=

# Only what a test sets reaches the program: no hints from the caller's SDL_* variables, and no
# Wayland session of the caller's to open the window on.
for name in WAYLAND_DISPLAY $(compgen -e SDL_); do unset "$name"; done

keep_shots() {
    [ -n "${QV_SHOTS:-}" ] || return 0
    mkdir -p "$QV_SHOTS" && cp "$tmp"/*.png "$QV_SHOTS"/ 2> /dev/null
}
at_exit keep_shots
at_exit stop_program

use_program() { prog=$1; }

# shellcheck disable=SC2120 # most tests give no environment
launch() {
    env "$@" "$prog" > "$tmp/out" 2> "$tmp/err" &
    prog_pid=$!
}

wait_window() { "$xtool" wait Quorvelantis 5000; }
no_window() { echo "no window appeared within 5 s: $(head -c 300 "$tmp/err" | tr '\n' ' ')"; }

wait_exit() {
    local i status
    for ((i = 0; i < $1 * 20; i++)); do
        if ! kill -0 "$prog_pid" 2> /dev/null; then
            wait "$prog_pid"
            status=$?
            prog_pid=
            return "$status"
        fi
        sleep 0.05
    done
    return 124
}

stop_program() {
    [ -n "$prog_pid" ] || return 0
    kill -9 "$prog_pid" 2> /dev/null
    wait "$prog_pid" 2> /dev/null
    prog_pid=
    return 0
}

shot() { "$xtool" shot "$@"; }
same() { [ "$("$xtool" diff "$@")" = 0 ]; }
differing() { "$xtool" diff "$@"; }

shows() {
    local outside=()
    if [ "$1" = --outside ]; then
        outside=("$2" "$3" "$4" "$5")
        shift 5
    fi
    local expected=$1 out=$2 take=$3
    shift 3
    "$take" "$out" "$@" && same "$out" "$expected" ${outside[@]+"${outside[@]}"}
}

first_frame() {
    printf 'screen %d %d\ntick 1\n' "$1" "$2" | "$replay" --png "$3" > /dev/null
}

# Prints the first k in FIRST..MOST (FIRST defaults to 0) for which the replay of BEFORE, then
# "tick k", then AFTER (script lines, printf's %b escapes allowed) on a W x H screen draws exactly
# the screenshot PNG.   find_frame W H BEFORE AFTER MOST PNG [FIRST]
find_frame() {
    local w=$1 h=$2 before=$3 after=$4 most=$5 png=$6 k
    for ((k = ${7:-0}; k <= most; k++)); do
        { printf 'screen %d %d\n%b' "$w" "$h" "$before"; [ "$k" -gt 0 ] && echo "tick $k"; printf '%b' "$after"; } > "$tmp/try.script"
        "$replay" --png "$tmp/try.png" < "$tmp/try.script" > /dev/null || return 1
        if same "$tmp/try.png" "$png"; then
            echo "$k"
            return 0
        fi
    done
    return 1
}

orange_gone() { "$1" "$2" && [ "$("$xtool" count "$2" FF7700)" = 0 ]; }

# Key 3 hides the orange family, then Esc ends the program with status 0. BEFORE is a screenshot with
# the family shown; TAKE is the command that takes one (OUT.png as its argument).
#   key3_then_esc WHERE BEFORE.png TAKE
key3_then_esc() {
    local where=$1 before=$2 take=$3 orange status
    orange=$("$xtool" count "$before" FF7700)
    xdotool key 3
    if [ "$orange" -gt 0 ] && poll 2 orange_gone "$take" "$tmp/key3.png"; then pass; else
        fail "key 3 $where: orange pixels $orange before, $("$xtool" count "$tmp/key3.png" FF7700) after"
    fi
    xdotool key Escape
    wait_exit 2
    status=$?
    expect "Esc $where: status $status within two seconds: $(cat "$tmp/err")" test "$status" = 0
}

window_at() { [ "$("$xtool" geometry "$1")" = "$2" ]; }

# Polls until the window WIN covers the primary monitor at X Y W H and shows the replay frame at
# W x H.   check_primary WIN WHAT X Y W H
check_primary() {
    local win=$1 what=$2 x=$3 y=$4 w=$5 h=$6
    first_frame "$w" "$h" "$tmp/expected-$w.png"
    if poll 3 window_at "$win" "$x $y $w $h"; then pass; else
        fail "$what: window at $("$xtool" geometry "$win"), not the primary monitor's $x $y $w $h"
    fi
    if poll 3 shows "$tmp/expected-$w.png" "$tmp/primary-$w.png" shot "$x" "$y" "$w" "$h"; then pass; else
        fail "$what: the primary monitor differs from the replay frame at ${w}x$h in $(differing "$tmp/primary-$w.png" "$tmp/expected-$w.png") pixels"
    fi
}

# With the program showing the still picture on a W x H output that SHOT (a command given the PNG's
# path) reads: the pointer off the centre turns the picture, judged between two shots so that a
# cursor the compositor draws cannot pass for it; back on the centre pixel it stops; Esc ends the
# program with status 0.  turns_and_stops WHAT SHOT W H
turns_and_stops() {
    local what=$1 take=$2 w=$3 h=$4 status
    xdotool mousemove $((w / 2 + 100)) $((h / 2 + 60))
    sleep 0.5
    "$take" "$tmp/$what-turning-a.png"
    sleep 0.3
    "$take" "$tmp/$what-turning-b.png"
    expect "$what: the pointer off the centre did not turn the picture" \
        test "$(differing "$tmp/$what-turning-a.png" "$tmp/$what-turning-b.png")" != 0
    xdotool mousemove $((w / 2)) $((h / 2))
    sleep 0.5
    "$take" "$tmp/$what-b.png"
    sleep 0.5
    "$take" "$tmp/$what-c.png"
    expect "$what: the pointer back on the centre pixel did not stop the turn ($(differing "$tmp/$what-b.png" "$tmp/$what-c.png") pixels moved)" \
        same "$tmp/$what-b.png" "$tmp/$what-c.png"
    xdotool key Escape
    wait_exit 2
    status=$?
    expect "$what: Esc gave status $status within two seconds: $(head -c 300 "$tmp/err")" test "$status" = 0
}

# With the program just started on a W x H output that SHOT reads and the pointer on its centre
# pixel: the still picture (but for BOX, where a compositor draws its own cursor), then
# turns_and_stops.   still_turns_and_stops WHAT SHOT W H [X0 Y0 X1 Y1]
still_turns_and_stops() {
    local what=$1 take=$2 w=$3 h=$4 outside=()
    shift 4
    [ $# -eq 4 ] && outside=(--outside "$@")
    first_frame "$w" "$h" "$tmp/still.png"
    if poll 5 shows ${outside[@]+"${outside[@]}"} "$tmp/still.png" "$tmp/$what-a.png" "$take"; then pass; else
        fail "$what: with the pointer on the centre pixel the output differs from the still picture at ${w}x$h in $(differing "$tmp/$what-a.png" "$tmp/still.png" "$@") pixels: $(head -c 300 "$tmp/err")"
    fi
    turns_and_stops "$what" "$take" "$w" "$h"
}
