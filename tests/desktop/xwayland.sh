#!/usr/bin/env bash
# The program on weston's Xwayland (weston on its X11 backend inside Xvfb, the program given only the
# Xwayland display): with the pointer resting at the centre, the first frames are the still picture,
# in every run. The first pointer events used to come in the coordinates of the window's restored
# place, before it went full screen, and turned the picture.
#   xwayland.sh QUORVELANTIS REPLAY XTOOL
set -u
here=$(dirname "$0")
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$1" "$2" "$3"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"

runtime=$tmp/runtime socket=quorvelantis-xwayland
wl_shot() { weston_shot "$runtime" "$socket" "$1"; }

start_x xvfb Xvfb -screen 0 1280x1024x24 -nolisten tcp -noreset || abort "no X server"
new_runtime "$runtime"
start_weston "$runtime" "$socket" 1024 768 1 --xwayland || abort "weston did not start"
xdisplay=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$tmp/weston.log" | head -n 1)
[ -n "$xdisplay" ] || abort "weston started no Xwayland: $(grep -i xwayland "$tmp/weston.log" | tail -n 2 | tr '\n' ' ')"

first_frame 1024 768 "$tmp/still.png"
# The box around weston's cursor.
box=(504 376 560 432)
for run in 1 2 3; do
    launch DISPLAY="$xdisplay"
    sleep 2
    wl_shot "$tmp/run-$run.png"
    expect "run $run: with the pointer at the centre the picture turned ($(differing "$tmp/run-$run.png" "$tmp/still.png" "${box[@]}") pixels differ): $(head -c 200 "$tmp/err")" \
        same "$tmp/run-$run.png" "$tmp/still.png" "${box[@]}"
    stop_program
done

finish
