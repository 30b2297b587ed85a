#!/usr/bin/env bash
# The program under openbox on Xorg with the dummy driver and two monitors, the primary changing under
# it: the window follows the primary, full screen over it alone. openbox has no way to name the
# monitor of a full-screen window, so the program leaves full screen, moves and asks for it again;
# openbox then chose the monitor by the window's size before it went full screen (here the whole
# first mode's, 1920x1080, as a new openbox found it), and a window of that size moved to the smaller
# primary lay mostly over the other monitor, where it stayed.
#   openbox_primary.sh QUORVELANTIS REPLAY XTOOL
set -u
here=$(dirname "$0")
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$1" "$2" "$3"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"
command -v openbox > /dev/null || abort "no openbox (package openbox)"

start_x xorg Xorg -config "$here/xorg-dummy.conf" -logfile "$tmp/xorg.log" -noreset -nolisten tcp || abort "no X server"
{ xrandr --output DUMMY1 --off && xrandr --output DUMMY0 --primary --mode 1920x1080 && xrandr --addmode DUMMY1 1280x720; } ||
    abort "xrandr could not set the monitor: $(xrandr --listmonitors | tr '\n' ' ')"
export HOME=$tmp/home
start_openbox openbox || abort "no window manager"
openbox_pid=$!

xdotool mousemove 960 540
launch
win=$(wait_window) || abort "$(no_window)"
expect "at 1920x1080 the window is at $("$xtool" geometry "$win")" poll 5 window_at "$win" "0 0 1920 1080"
# openbox killed, a new one takes the window in as it is, full screen: the size it keeps for the
# window out of full screen is then that of the whole 1920x1080 monitor.
stop_helper "$openbox_pid" KILL
start_openbox openbox-again || abort "no window manager after the kill"
sleep 1

# The first monitor smaller, the other one on at its right: each in turn made the primary, twice.
{ xrandr --output DUMMY0 --mode 1024x768 && xrandr --output DUMMY1 --mode 1280x720 --right-of DUMMY0; } ||
    abort "xrandr could not place the monitors: $(xrandr --listmonitors | tr '\n' ' ')"
# The dummy driver reports an output it has just switched on as connected only once probed again.
xrandr > /dev/null
# The pointer on neither monitor's centre stays put: the place alone is judged.
xdotool mousemove 100 700
for primary in DUMMY1 DUMMY0 DUMMY1 DUMMY0; do
    xrandr --output "$primary" --primary
    if [ "$primary" = DUMMY0 ]; then at="0 0 1024 768"; else at="1024 0 1280 720"; fi
    if poll 5 window_at "$win" "$at"; then pass; else
        fail "$primary made primary: the window is at $("$xtool" geometry "$win"), not over it at $at"
    fi
    "$xtool" wmstate "$win" > "$tmp/wmstate"
    expect "$primary made primary: the window is not full screen: $(tr '\n' ' ' < "$tmp/wmstate")" \
        grep -qx _NET_WM_STATE_FULLSCREEN "$tmp/wmstate"
done
xdotool windowactivate "$win" key Escape 2> /dev/null
wait_exit 3
status=$?
expect "Esc: status $status within three seconds: $(head -c 300 "$tmp/err")" test "$status" = 0
finish
