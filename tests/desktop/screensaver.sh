#!/usr/bin/env bash
# The program leaves the screen saver alone: with a one-second saver timeout and nobody touching
# pointer or keys, the MIT-SCREEN-SAVER state turns on while the animation runs.
#   screensaver.sh QUORVELANTIS REPLAY XTOOL
prog=$1 replay=$2 xtool=$3
source "$(dirname "$0")/lib.sh"
W=1024 H=768 CX=512 CY=384

start_server xvfb Xvfb -screen 0 ${W}x${H}x24 -nolisten tcp -noreset
xset s 1
saver_on() { [ "$("$xtool" saver)" = on ]; }
saver_off() { [ "$("$xtool" saver)" = off ]; }

# Without the program the saver comes on, and a reset turns it off: the server keeps time.
if poll 4 saver_on; then pass; else fail "the screen saver stayed $("$xtool" saver) with no program running"; fi
xset s reset
expect "xset s reset left the saver $("$xtool" saver)" saver_off

xdotool mousemove $CX $CY
launch
if wait_window; then
    if poll 4 saver_on; then pass; else
        fail "the screen saver stayed $("$xtool" saver) for 4 s of idleness while the program ran"
    fi
    expect "the program ended while the saver came on: $(cat "$tmp/err")" kill -0 "$prog_pid"
else
    fail "$window_missing"
fi

finish
