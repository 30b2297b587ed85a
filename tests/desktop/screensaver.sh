#!/usr/bin/env bash
# The program leaves the screen saver alone: with a one-second saver timeout and nobody touching
# pointer or keys, the MIT-SCREEN-SAVER state turns on while the animation runs.
#   screensaver.sh QUORVELANTIS REPLAY XTOOL
set -u
here=$(dirname "$0")
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$1" "$2" "$3"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"
W=1024 H=768 CX=512 CY=384

saver_is() { [ "$("$xtool" saver)" = "$1" ]; }

start_x xvfb Xvfb -screen 0 ${W}x${H}x24 -nolisten tcp -noreset || abort "no X server"
xset s 1

# Without the program the saver comes on, and a reset turns it off: the server keeps time.
if poll 4 saver_is on; then pass; else fail "the screen saver stayed $("$xtool" saver) with no program running"; fi
xset s reset
expect "xset s reset left the saver $("$xtool" saver)" saver_is off

xdotool mousemove $CX $CY
launch
if wait_window > /dev/null; then
    if poll 4 saver_is on; then pass; else
        fail "the screen saver stayed $("$xtool" saver) for 4 s of idleness while the program ran"
    fi
    expect "the program ended while the saver came on: $(cat "$tmp/err")" kill -0 "$prog_pid"
else
    fail "$(no_window)"
fi

finish
