#!/usr/bin/env bash
# The program under openbox on Xorg with the dummy driver, one monitor: its mode changes from
# 1024x768 to a larger one under the running program, which is then iconified and restored. SDL
# remembers the monitor's mode from the start and, restoring a full-screen window, took the window
# for that size: the picture was drawn in the old mode's corner, black beyond it, and pointer moves
# beyond it came as its edge. Restored, the window must show the same still picture as before.
#   mode_restore.sh QUORVELANTIS REPLAY XTOOL
set -u
here=$(dirname "$0")
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$1" "$2" "$3"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"
command -v openbox > /dev/null || abort "no openbox (package openbox)"

start_x xorg Xorg -config "$here/xorg-dummy.conf" -logfile "$tmp/xorg.log" -noreset -nolisten tcp || abort "no X server"
{ xrandr --output DUMMY1 --off && xrandr --output DUMMY0 --primary --mode 1024x768; } ||
    abort "xrandr could not set the monitor: $(xrandr --listmonitors | tr '\n' ' ')"
export HOME=$tmp/home
start_openbox openbox || abort "no window manager"

# The pointer to the centre of the monitor, W x H, and two screenshots a third of a second apart are
# the same. Moved again at each try: a move the program took before it heard of the new mode was
# measured from the old centre, and the picture turns on until the next one.
still() {
    xdotool mousemove $(($1 / 2 + 1)) $(($2 / 2)) mousemove $(($1 / 2)) $(($2 / 2))
    sleep 0.2
    shot "$tmp/a.png" 0 0 "$1" "$2" && sleep 0.3 && shot "$tmp/before.png" 0 0 "$1" "$2" && same "$tmp/a.png" "$tmp/before.png"
}

xdotool mousemove 512 384
launch
win=$(wait_window) || abort "$(no_window)"
expect "at 1024x768 the window is at $("$xtool" geometry "$win")" poll 5 window_at "$win" "0 0 1024 768"

for mode in 1920x1080 1280x720; do
    w=${mode%x*} h=${mode#*x}
    xrandr --output DUMMY0 --mode "$mode"
    # 1024x768 again between the two, so that each starts from the mode SDL remembers.
    if ! poll 5 window_at "$win" "0 0 $w $h"; then
        fail "after the change to $mode the window is at $("$xtool" geometry "$win")"
        continue
    fi
    # At the new centre the picture comes to rest.
    poll 5 still "$w" "$h" || fail "at $mode the picture did not come to rest at the centre"
    xdotool windowminimize "$win"
    sleep 1
    xdotool windowmap "$win" windowactivate "$win" 2> /dev/null
    if poll 5 window_at "$win" "0 0 $w $h" && poll 5 shows "$tmp/before.png" "$tmp/restored.png" shot 0 0 "$w" "$h"; then
        pass
    else
        fail "at $mode, iconified and restored: window at $("$xtool" geometry "$win"), and $(differing "$tmp/restored.png" "$tmp/before.png") pixels differ from the picture before"
    fi
    xrandr --output DUMMY0 --mode 1024x768
    poll 5 window_at "$win" "0 0 1024 768" || fail "back at 1024x768 the window is at $("$xtool" geometry "$win")"
    xdotool mousemove 513 384 mousemove 512 384
done
xdotool windowactivate "$win" key Escape 2> /dev/null
wait_exit 3
status=$?
expect "Esc: status $status within three seconds: $(head -c 300 "$tmp/err")" test "$status" = 0
finish
