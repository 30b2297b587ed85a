#!/usr/bin/env bash
# The program on mutter as a Wayland compositor (nested, in a window on Xvfb, the program given only
# WAYLAND_DISPLAY): the output shows the replay frame in its pixels with the pointer resting on the
# centre pixel, the pointer off the centre turns the picture and on the centre pixel stops it; Esc
# ends the program. The output is read from mutter's window on the X screen: mutter gives no
# screenshot to a client outside its session, and its window shows the output pixel for pixel.
#   mutter_wayland.sh QUORVELANTIS REPLAY XTOOL
set -u
here=$(dirname "$0")
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$1" "$2" "$3"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"

runtime=$tmp/runtime socket=quorvelantis-mutter
shot_output() { shot "$1" 0 0 1024 768; }

start_x xvfb Xvfb -screen 0 1400x900x24 -nolisten tcp -noreset || abort "no X server"
new_runtime "$runtime"
start_bus "$runtime" || abort "no session bus"
start_mutter "$runtime" "$socket" 1024 768 || abort "mutter did not start"
launch -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=$socket
# mutter draws its cursor into the output: the box around it is left out.
still_turns_and_stops scale-1 shot_output 1024 768 504 376 560 432

finish
