#!/usr/bin/env bash
# The pointer's first move, the same in every run: a window that appears under a pointer resting
# off the centre turns the picture at once, as on the desktop the program was made for; one that
# appears under a pointer resting at the centre stands still. Each case runs twice on one server:
# only the first program on a fresh X server used to see no move. With no session bus (and dbus-x11
# installed, which would start one for the display), no process outlives the runs.
#   startup.sh QUORVELANTIS REPLAY XTOOL
set -u
here=$(dirname "$0")
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$1" "$2" "$3"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"
W=1024 H=768 CX=512 CY=384

start_x xvfb Xvfb -screen 0 ${W}x${H}x24 -nolisten tcp -noreset || abort "no X server"
first_frame $W $H "$tmp/still.png"
unset DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR=$tmp/runtime
new_runtime "$XDG_RUNTIME_DIR"
command -v dbus-launch > /dev/null || abort "no dbus-launch (package dbus-x11): the check would prove nothing"
# Session bus daemons started for this display since the runs began: they inherit its DISPLAY from
# dbus-launch (display numbers are reused, so daemons older than the runs do not count).
before=" $(pgrep -x -d ' ' dbus-daemon) "
ours() {
    local pid n=0
    for pid in $(pgrep -x dbus-daemon); do
        [[ $before == *" $pid "* ]] && continue
        tr '\0' '\n' < "/proc/$pid/environ" 2> /dev/null | grep -qx "DISPLAY=$DISPLAY" && n=$((n + 1))
    done
    echo $n
}

# Starts the program with the pointer resting at X Y and, after a second, prints how many pixels
# differ from the picture at start; fails with no window.  moved_at X Y
moved_at() {
    xdotool mousemove "$1" "$2"
    launch
    if ! wait_window > /dev/null; then
        stop_program
        return 1
    fi
    sleep 1
    shot "$tmp/at-$1-$2.png"
    differing "$tmp/at-$1-$2.png" "$tmp/still.png"
    stop_program
}

for run in 1 2; do
    if moved=$(moved_at $((CX + 200)) $((CY + 150))); then
        expect "run $run: the pointer resting off the centre did not turn the picture" test "$moved" != 0
    else
        fail "run $run, pointer off the centre: $(no_window)"
    fi
    if moved=$(moved_at $CX $CY); then
        expect "run $run: the pointer resting at the centre turned the picture ($moved pixels moved)" test "$moved" = 0
    else
        fail "run $run, pointer at the centre: $(no_window)"
    fi
done

daemons=$(ours)
expect "$daemons session bus daemons outlived the runs" test "$daemons" = 0

finish
