#!/usr/bin/env bash
# The program on KWin (kwin_wayland in a window on Xvfb, the program given only WAYLAND_DISPLAY): at
# scale 1 and at scale 1.5 the output shows the replay frame in its pixels, the pointer off the
# centre turns the picture and on the centre pixel stops it; Esc ends the program. KWin offers no
# screenshot to a client without its session's permissions, so the output is read from its window on
# the X screen, which shows it pixel for pixel.
#   kwin.sh QUORVELANTIS REPLAY XTOOL
prog=$1 replay=$2 xtool=$3
source "$(dirname "$0")/lib.sh"

kwin=$(command -v kwin_wayland) || abort "no kwin_wayland (package kwin-wayland)"
command -v dbus-daemon > /dev/null || abort "no dbus-daemon (package dbus)"
# The installed file carries a file capability, which a container without it refuses to execute: a
# copy carries none. It keeps the name, since KWin loads its own Qt platform plugin only in a program
# called kwin_wayland.
mkdir "$tmp/kwin"
cp "$kwin" "$tmp/kwin/kwin_wayland"
start_server xvfb Xvfb -screen 0 1400x900x24 -nolisten tcp -noreset
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
socket=quorvelantis-kwin
# KWin wants a session bus; one of ours, which ends with the script.
background bus dbus-daemon --session --nofork --address="unix:path=$XDG_RUNTIME_DIR/bus"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
poll 5 test -S "$XDG_RUNTIME_DIR/bus" || abort "no session bus: $(tail -n 3 "$tmp/bus.log" | tr '\n' ' ')"

# Starts KWin with an output of W x H logical pixels at SCALE, in a window at the X screen's origin;
# sets OW and OH to its size in pixels.  start_kwin W H SCALE
start_kwin() {
    background kwin "$tmp/kwin/kwin_wayland" --x11-display "$DISPLAY" --socket "$socket" --width "$1" --height "$2" \
        --scale "$3" --no-lockscreen --no-global-shortcuts --no-kactivities
    kwin_pid=${helper_pids[-1]}
    poll 10 test -S "$XDG_RUNTIME_DIR/$socket" || { fail "KWin did not start: $(tail -n 3 "$tmp/kwin.log" | tr '\n' ' ')"; return 1; }
    OW=$(awk -v w="$1" -v s="$3" 'BEGIN { printf "%d", w * s + 0.5 }')
    OH=$(awk -v h="$2" -v s="$3" 'BEGIN { printf "%d", h * s + 0.5 }')
    sleep 1
    # As with weston's window: the pointer leaves it and comes back to the output's centre pixel.
    xdotool mousemove 1399 899
    sleep 0.2
    xdotool mousemove $((OW / 2 + 5)) $((OH / 2 + 5)) mousemove $((OW / 2)) $((OH / 2))
}

stop_kwin() {
    stop_program
    kill "$kwin_pid" 2> /dev/null && wait "$kwin_pid" 2> /dev/null
}

# The output, from KWin's window.
shot_kwin() { shot "$1" 0 0 "$OW" "$OH"; }

# The picture at the output's size, still with the pointer on the centre pixel, turning off it and
# stopping back on it; Esc.  native WHAT
native() {
    local what=$1
    launch -u DISPLAY WAYLAND_DISPLAY=$socket
    first_frame "$OW" "$OH" "$tmp/still.png"
    still() { shot_kwin "$tmp/$what-a.png" && same "$tmp/$what-a.png" "$tmp/still.png"; }
    if poll 5 still; then pass; else
        fail "$what: with the pointer on the centre pixel the output differs from the still picture at ${OW}x$OH in $(differing "$tmp/$what-a.png" "$tmp/still.png") pixels: $(head -c 300 "$tmp/err")"
    fi
    xdotool mousemove $((OW / 2 + 100)) $((OH / 2 + 60))
    sleep 0.5
    shot_kwin "$tmp/$what-turning.png"
    expect "$what: the pointer off the centre did not turn the picture" \
        test "$(differing "$tmp/$what-turning.png" "$tmp/still.png")" != 0
    xdotool mousemove $((OW / 2)) $((OH / 2))
    sleep 0.5
    shot_kwin "$tmp/$what-b.png"
    sleep 0.5
    shot_kwin "$tmp/$what-c.png"
    expect "$what: the pointer back on the centre pixel did not stop the turn ($(differing "$tmp/$what-b.png" "$tmp/$what-c.png") pixels moved)" \
        same "$tmp/$what-b.png" "$tmp/$what-c.png"
    xdotool key Escape
    wait_exit 2
    expect "$what: Esc gave status $status within two seconds: $(head -c 300 "$tmp/err")" test "$status" = 0
}

if start_kwin 1280 800 1; then
    native scale-1
    stop_kwin
fi
# 854 x 534 units at 1.5: 1281 x 801 pixels, the centre pixel (640, 400) between units.
if start_kwin 854 534 1.5; then
    native scale-1.5
    stop_kwin
fi

finish
