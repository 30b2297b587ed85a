#!/usr/bin/env bash
# The program under a window manager with a panel (openbox and tint2 on Xvfb): the window is full
# screen, above the panel, and shows the replay tool's first frame; iconified it sends nothing and
# the picture turns on; keys still reach it.
#   wm_panel.sh QUORVELANTIS REPLAY XTOOL
set -u
here=$(dirname "$0")
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$1" "$2" "$3"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"
W=1024 H=768 CX=512 CY=384

# Anything not black on the black root is the panel.
panel_drawn() { shot "$tmp/desktop.png" && [ "$("$xtool" count "$tmp/desktop.png" 000000)" -lt $((W * H)) ]; }
# Bytes the program has written to any descriptor so far: here, all of it to the X server.
written() { awk '/^wchar/{print $2}' "/proc/$prog_pid/io"; }

# tint2 writes its default configuration into $HOME, openbox its session state.
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_CACHE_HOME=$tmp/home/.cache
mkdir -p "$HOME"
# -br: a black root, so that anything not black before the program starts is the panel.
start_x xvfb Xvfb -screen 0 ${W}x${H}x24 -nolisten tcp -noreset -br || abort "no X server"
background openbox openbox --sm-disable
wm=$("$xtool" wm 10000) || abort "openbox did not start: $(tail -n 3 "$tmp/openbox.log" | tr '\n' ' ')"
background tint2 tint2
"$xtool" wait tint2 10000 > /dev/null || abort "tint2 did not start: $(tail -n 3 "$tmp/tint2.log" | tr '\n' ' ')"
poll 5 panel_drawn || abort "the panel drew nothing under $wm"

first_frame $W $H "$tmp/expected.png"
xdotool mousemove $CX $CY
launch
win=$(wait_window) || abort "under $wm: $(no_window)"

"$xtool" wmstate "$win" > "$tmp/wmstate"
expect "no _NET_WM_STATE_FULLSCREEN under $wm: $(tr '\n' ' ' < "$tmp/wmstate")" \
    grep -qx _NET_WM_STATE_FULLSCREEN "$tmp/wmstate"
if poll 3 window_at "$win" "0 0 $W $H"; then pass; else fail "window at $("$xtool" geometry "$win") under $wm, not the whole screen"; fi
if poll 3 shows "$tmp/expected.png" "$tmp/startup.png" shot; then pass; else
    fail "screenshot differs from the replay's first frame in $(differing "$tmp/startup.png" "$tmp/expected.png") pixels"
fi

# Iconified while turning, it sends the server nothing; brought back, it shows a frame the replay
# tool draws for the same input: the picture turned on while nobody saw it.
xdotool mousemove $((CX + 100)) $CY
sleep 0.2
xdotool windowminimize "$win"
sleep 0.3
before=$(written)
sleep 1
after=$(written)
expect "iconified under $wm, it still sent the X server $((after - before)) bytes in a second" test $((after - before)) -eq 0
xdotool windowactivate "$win" 2> /dev/null
sleep 0.5
shot "$tmp/restored.png"
# More than a second's frames: they went on while it was iconified.
if find_frame $W $H "move $((CX + 100)) $CY\n" "" 400 "$tmp/restored.png" 61 > /dev/null; then pass; else
    fail "brought back under $wm, the window shows none of the frames 61 to 400 the replay tool draws for the same input"
fi
xdotool mousemove $CX $CY

key3_then_esc "under $wm" "$tmp/startup.png" shot

finish
