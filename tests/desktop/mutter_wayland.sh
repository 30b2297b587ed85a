#!/usr/bin/env bash
# The program on mutter as a Wayland compositor (nested, in a window on Xvfb, the program given only
# WAYLAND_DISPLAY): the output shows the replay frame in its pixels with the pointer resting on the
# centre pixel, the pointer off the centre turns the picture and on the centre pixel stops it; Esc
# ends the program. The output is read from mutter's window on the X screen.
#   mutter_wayland.sh QUORVELANTIS REPLAY XTOOL
prog=$1 replay=$2 xtool=$3
source "$(dirname "$0")/lib.sh"

command -v mutter > /dev/null || abort "no mutter (package mutter)"
start_server xvfb Xvfb -screen 0 1400x900x24 -nolisten tcp -noreset
socket=quorvelantis-mutter
source "$(dirname "$0")/lib_nested.sh"

# A nested mutter takes its output's size from this debugging setting.
background mutter env MUTTER_DEBUG_DUMMY_MODE_SPECS=1024x768 mutter --nested --wayland --no-x11 \
    --wayland-display="$socket"
poll 10 test -S "$XDG_RUNTIME_DIR/$socket" || abort "mutter did not start: $(tail -n 3 "$tmp/mutter.log" | tr '\n' ' ')"
enter_output 1024 768 1399 899
# A nested mutter passes pointer motion on to its clients only once its window has had a button
# press: one on the empty desktop, before the program starts.
xdotool click 1
# mutter draws its cursor into the output: the box around it is left out.
native scale-1 504 376 560 432

finish
