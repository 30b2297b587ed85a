#!/usr/bin/env bash
# The pointer's first move, the same in every run: a window that appears under a pointer resting
# off the centre turns the picture at once, as on the desktop the program was made for; one that
# appears under a pointer resting at the centre stands still. Each case runs twice on one server:
# only the first program on a fresh X server used to see no move. With no session bus (and dbus-x11
# installed, which would start one for the display), no process outlives the runs.
#   startup.sh QUORVELANTIS REPLAY XTOOL
prog=$1 replay=$2 xtool=$3
source "$(dirname "$0")/lib.sh"
W=1024 H=768 CX=512 CY=384

start_server xvfb Xvfb -screen 0 ${W}x${H}x24 -nolisten tcp -noreset
first_frame $W $H "$tmp/still.png"
unset DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
command -v dbus-launch > /dev/null || abort "no dbus-launch (package dbus-x11): the check would prove nothing"
# Session bus daemons started for this display: they inherit its DISPLAY from dbus-launch.
ours() {
    local pid n=0
    for pid in $(pgrep -x dbus-daemon); do
        tr '\0' '\n' < "/proc/$pid/environ" 2> /dev/null | grep -qx "DISPLAY=$DISPLAY" && n=$((n + 1))
    done
    echo $n
}

# Starts the program with the pointer resting at X Y and, after a second, sets moved to how many
# pixels differ from the picture at start.  run_at X Y
run_at() {
    xdotool mousemove "$1" "$2"
    launch
    moved=
    if ! wait_window; then
        fail "pointer at $1 $2: $window_missing"
        return
    fi
    sleep 1
    shot "$tmp/at-$1-$2.png"
    moved=$(differing "$tmp/at-$1-$2.png" "$tmp/still.png")
    stop_program
}

for run in 1 2; do
    run_at $((CX + 200)) $((CY + 150))
    [ -n "$moved" ] && expect "run $run: the pointer resting off the centre did not turn the picture" test "$moved" != 0
    run_at $CX $CY
    [ -n "$moved" ] && expect "run $run: the pointer resting at the centre turned the picture ($moved pixels moved)" test "$moved" = 0
done

daemons=$(ours)
expect "$daemons session bus daemons outlived the runs" test "$daemons" = 0

finish
