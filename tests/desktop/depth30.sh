#!/usr/bin/env bash
# The program on a 30-bit screen (10 bits a channel): the picture is the replay tool's first frame,
# read back from 10-bit channels to 8-bit ones.
#   depth30.sh QUORVELANTIS REPLAY XTOOL
set -u
here=$(dirname "$0")
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$1" "$2" "$3"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"
W=1024 H=768 CX=512 CY=384

start_x xvfb Xvfb -screen 0 ${W}x${H}x30 -nolisten tcp -noreset || abort "no X server"

# A screenshot is only as good as its conversion from 10 bits: every 8-bit value, widened in
# each usual way, must come back as itself.
wrong=$("$xtool" roundtrip)
expect "the 30-bit screen turns $wrong of 1024 values into other 8-bit values" test "$wrong" = 0

first_frame $W $H "$tmp/expected.png"
xdotool mousemove $CX $CY
launch
if wait_window > /dev/null; then
    if poll 3 shows "$tmp/expected.png" "$tmp/depth30.png" shot; then pass; else
        fail "30-bit screenshot differs from the replay's first frame in $(differing "$tmp/depth30.png" "$tmp/expected.png") pixels"
    fi
    # The orange family is exactly FF7700 only if every channel was carried over exactly.
    expect "no FF7700 pixels on the 30-bit screen" test "$("$xtool" count "$tmp/depth30.png" FF7700)" -gt 0
else
    fail "30-bit screen: $(no_window)"
fi

finish
