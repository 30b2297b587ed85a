# A Wayland compositor that shows its output in a window at the X screen's origin (KWin, mutter
# nested), for the scripts that run the program on it. Neither gives a screenshot to a client outside
# its session, so the output is read from that window, which shows it pixel for pixel. Source after
# lib.sh and start_server, with socket set to the Wayland socket's name.

export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
command -v dbus-daemon > /dev/null || abort "no dbus-daemon (package dbus)"
# Both want a session bus; one of ours, which ends with the script.
background bus dbus-daemon --session --nofork --address="unix:path=$XDG_RUNTIME_DIR/bus"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
poll 5 test -S "$XDG_RUNTIME_DIR/bus" || abort "no session bus: $(tail -n 3 "$tmp/bus.log" | tr '\n' ' ')"

# Once the compositor listens: OW and OH become its output's size in pixels, and the pointer is put
# on that output's centre pixel. As with weston's window, the pointer first leaves the window (to the
# X screen's corner X Y) and comes back, since a window mapped under a resting pointer hears of no
# crossing.  enter_output OW OH X Y
enter_output() {
    OW=$1 OH=$2
    sleep 1
    xdotool mousemove "$3" "$4"
    sleep 0.2
    xdotool mousemove $((OW / 2 + 5)) $((OH / 2 + 5)) mousemove $((OW / 2)) $((OH / 2))
}

shot_output() { shot "$1" 0 0 "$OW" "$OH"; }

# The picture at the output's size, still with the pointer on the centre pixel (but for BOX, where the
# compositor draws its own cursor), turning off it and stopping back on it; Esc.
#   native WHAT [X0 Y0 X1 Y1]
native() {
    local what=$1
    shift
    local box=("$@")
    launch -u DISPLAY WAYLAND_DISPLAY="$socket"
    first_frame "$OW" "$OH" "$tmp/still.png"
    still() { shot_output "$tmp/$what-a.png" && same "$tmp/$what-a.png" "$tmp/still.png" "${box[@]}"; }
    if poll 5 still; then pass; else
        fail "$what: with the pointer on the centre pixel the output differs from the still picture at ${OW}x$OH in $(differing "$tmp/$what-a.png" "$tmp/still.png" "${box[@]}") pixels: $(head -c 300 "$tmp/err")"
    fi
    turns_and_stops "$what" shot_output "$OW" "$OH"
}
