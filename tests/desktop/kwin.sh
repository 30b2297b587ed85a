#!/usr/bin/env bash
# The program on KWin (kwin_wayland in a window on Xvfb, the program given only WAYLAND_DISPLAY): at
# scale 1 and at scale 1.5 the output shows the replay frame in its pixels, the pointer off the
# centre turns the picture and on the centre pixel stops it; Esc ends the program. The output is read
# from KWin's window on the X screen.
#   kwin.sh QUORVELANTIS REPLAY XTOOL
prog=$1 replay=$2 xtool=$3
source "$(dirname "$0")/lib.sh"

kwin=$(command -v kwin_wayland) || abort "no kwin_wayland (package kwin-wayland)"
# The installed file carries a file capability, which a container without it refuses to execute: a
# copy carries none. It keeps the name, since KWin loads its own Qt platform plugin only in a program
# called kwin_wayland.
mkdir "$tmp/kwin"
cp "$kwin" "$tmp/kwin/kwin_wayland"
start_server xvfb Xvfb -screen 0 1400x900x24 -nolisten tcp -noreset
socket=quorvelantis-kwin
source "$(dirname "$0")/lib_nested.sh"

# Starts KWin with an output of W x H logical pixels at SCALE, in a window at the X screen's origin.
#   start_kwin W H SCALE
start_kwin() {
    background kwin "$tmp/kwin/kwin_wayland" --x11-display "$DISPLAY" --socket "$socket" --width "$1" --height "$2" \
        --scale "$3" --no-lockscreen --no-global-shortcuts --no-kactivities
    kwin_pid=${helper_pids[-1]}
    poll 10 test -S "$XDG_RUNTIME_DIR/$socket" || { fail "KWin did not start: $(tail -n 3 "$tmp/kwin.log" | tr '\n' ' ')"; return 1; }
    enter_output "$(awk -v w="$1" -v s="$3" 'BEGIN { printf "%d", w * s + 0.5 }')" \
        "$(awk -v h="$2" -v s="$3" 'BEGIN { printf "%d", h * s + 0.5 }')" 1399 899
}

stop_kwin() {
    stop_program
    kill "$kwin_pid" 2> /dev/null && wait "$kwin_pid" 2> /dev/null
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
