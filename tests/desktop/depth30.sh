#!/usr/bin/env bash
# The program on a 30-bit screen (10 bits a channel): the picture is the replay tool's first frame,
# read back from 10-bit channels to 8-bit ones.
#   depth30.sh QUORVELANTIS REPLAY XTOOL
prog=$1 replay=$2 xtool=$3
source "$(dirname "$0")/lib.sh"
W=1024 H=768 CX=512 CY=384

start_server xvfb Xvfb -screen 0 ${W}x${H}x30 -nolisten tcp -noreset

# A screenshot is only as good as its conversion from 10 bits: every 8-bit value, widened in
# each usual way, must come back as itself.
wrong=$("$xtool" roundtrip)
expect "the 30-bit screen turns $wrong of 1024 values into other 8-bit values" test "$wrong" = 0

first_frame $W $H "$tmp/expected.png"
xdotool mousemove $CX $CY
launch
if wait_window; then
    showing_first_frame() { shot "$tmp/depth30.png" && same "$tmp/depth30.png" "$tmp/expected.png"; }
    if poll 3 showing_first_frame; then pass; else
        fail "30-bit screenshot differs from the replay's first frame in $(differing "$tmp/depth30.png" "$tmp/expected.png") pixels"
    fi
    # The orange family is exactly FF7700 only if every channel was carried over exactly.
    expect "no FF7700 pixels on the 30-bit screen" test "$("$xtool" count "$tmp/depth30.png" FF7700)" -gt 0
else
    fail "30-bit screen: $window_missing"
fi

finish
