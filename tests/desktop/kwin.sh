#!/usr/bin/env bash
# The program on KWin (kwin_wayland in a window on Xvfb, the program given only WAYLAND_DISPLAY): at
# scale 1 and at scale 1.5 the output shows the replay frame in its pixels, the pointer off the
# centre turns the picture and on the centre pixel stops it; Esc ends the program. The output is read
# from KWin's window on the X screen: KWin gives no screenshot to a client outside its session, and
# its window shows the output pixel for pixel.
#   kwin.sh QUORVELANTIS REPLAY XTOOL
set -u
here=$(dirname "$0")
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$1" "$2" "$3"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"

runtime=$tmp/runtime socket=quorvelantis-kwin
start_x xvfb Xvfb -screen 0 1400x900x24 -nolisten tcp -noreset || abort "no X server"
new_runtime "$runtime"
start_bus "$runtime" || abort "no session bus"

# Starts KWin with an output of W x H logical pixels at SCALE and checks the program on it, OW x OH
# pixels, read from KWin's window at the origin.  on_kwin WHAT W H SCALE
on_kwin() {
    local what=$1 kwin_pid
    start_kwin "$runtime" "$socket" "$2" "$3" "$4" || { fail "$what: KWin did not start"; return; }
    kwin_pid=$!
    OW=$(scaled "$2" "$4") OH=$(scaled "$3" "$4")
    launch -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=$socket
    still_turns_and_stops "$what" shot_output "$OW" "$OH"
    stop_program
    stop_helper "$kwin_pid"
}
shot_output() { shot "$1" 0 0 "$OW" "$OH"; }

on_kwin scale-1 1280 800 1
# 854 x 534 units at 1.5: 1281 x 801 pixels, the centre pixel (640, 400) between units.
on_kwin scale-1.5 854 534 1.5

finish
