#!/usr/bin/env bash
# The program on Xorg with the dummy video driver and two monitors, no window manager: the window
# covers the primary monitor alone and shows the replay frame at its size, follows it through a
# change of resolution, and on a 144 Hz mode draws no more than 100 frames a second.
#   multihead.sh QUORVELANTIS REPLAY XTOOL
set -u
here=$(dirname "$0")
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$1" "$2" "$3"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"

# Our own config and log: the dummy driver needs no VT, no input devices and no hardware, so root
# can run Xorg here; xorg.conf.d from the system adds only input classes, which nothing matches.
start_x xorg Xorg -config "$here/xorg-dummy.conf" -logfile "$tmp/xorg.log" -noreset -nolisten tcp || abort "no X server"

# The other monitor left of the primary, so that the primary does not start at the origin.
if ! { xrandr --output DUMMY0 --primary --mode 1920x1080 &&
    xrandr --addmode DUMMY1 1024x768 &&
    xrandr --output DUMMY1 --mode 1024x768 --left-of DUMMY0; }; then
    abort "xrandr could not place the monitors: $(xrandr --listmonitors | tr '\n' ' ')"
fi

# --- Two monitors: the primary 1920x1080 at +1024+0 -------------------------------------------
xdotool mousemove $((1024 + 960)) 540
launch
if win=$(wait_window); then
    "$xtool" wmstate "$win" > "$tmp/wmstate"
    expect "no _NET_WM_STATE_FULLSCREEN without a window manager: $(tr '\n' ' ' < "$tmp/wmstate")" \
        grep -qx _NET_WM_STATE_FULLSCREEN "$tmp/wmstate"
    check_primary "$win" "two monitors" 1024 0 1920 1080
else
    fail "two monitors: $(no_window)"
fi
stop_program

# --- The primary's mode changes under the running program -------------------------------------
# xrandr switches the primary's CRTC off on the way, and the server moves a pointer that was on it
# to the other monitor: the window would see it leave and start turning. A pointer resting on the
# other monitor all along sends the window nothing.
xdotool mousemove 512 384
launch
if win=$(wait_window); then
    # Started with the pointer on the other monitor: no first move, the picture stands still.
    check_primary "$win" "the pointer resting on the other monitor" 1024 0 1920 1080
    xrandr --output DUMMY0 --mode 1280x720
    check_primary "$win" "after the change to 1280x720" 1024 0 1280 720
    # The pointer at the new centre stops the turn: the picture stays as it was.
    xdotool mousemove $((1024 + 640)) 360
    sleep 0.3
    shot "$tmp/recentred.png" 1024 0 1280 720
    expect "the pointer at the centre of the changed monitor turned the picture ($(differing "$tmp/recentred.png" "$tmp/expected-1280.png") pixels differ)" \
        same "$tmp/recentred.png" "$tmp/expected-1280.png"
else
    fail "change of mode: $(no_window)"
fi
stop_program

# --- A 144 Hz primary: at most 100 frames a second ---------------------------------------------
xrandr --output DUMMY0 --mode 1024x768_144
xdotool mousemove $((1024 + 512)) 384
launch
if win=$(wait_window); then
    # Off the centre every frame turns the picture, so every frame shows as damage.
    xdotool mousemove $((1024 + 612)) 384
    sleep 0.3
    seconds=3
    frames=$("$xtool" frames "$win" $((seconds * 1000)))
    echo "$frames frames in $seconds s on the 144 Hz primary"
    expect "no frame drawn in $seconds s at 144 Hz while turning" test "${frames:-0}" -gt 0
    expect "$frames frames in $seconds s at 144 Hz: more than 100 a second" test "${frames:-0}" -le $((seconds * 100))
else
    fail "144 Hz: $(no_window)"
fi

finish
