#!/usr/bin/env bash
# The program under mutter, GNOME's window manager, as an X11 window manager on Xorg with the dummy
# driver and two monitors: full screen over the primary monitor alone, showing the replay frame at its
# size, and following the primary when another output is made primary or when mutter, killed and
# started again or replaced, puts the window elsewhere (the window manager places full-screen windows,
# so the program must ask it).
#   mutter.sh QUORVELANTIS REPLAY XTOOL
set -u
here=$(dirname "$0")
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$1" "$2" "$3"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"
command -v mutter > /dev/null || abort "no mutter (package mutter)"

start_x xorg Xorg -config "$here/xorg-dummy.conf" -logfile "$tmp/xorg.log" -noreset -nolisten tcp || abort "no X server"
if ! { xrandr --output DUMMY0 --primary --mode 1920x1080 &&
    xrandr --addmode DUMMY1 1024x768 &&
    xrandr --output DUMMY1 --mode 1024x768 --left-of DUMMY0; }; then
    abort "xrandr could not place the monitors: $(xrandr --listmonitors | tr '\n' ' ')"
fi

# mutter wants a session bus of its own and a runtime folder. The bus is started here, so that it
# ends with the script (dbus-run-session, ended by a signal, would leave its daemon behind).
export XDG_RUNTIME_DIR=$tmp/runtime
new_runtime "$XDG_RUNTIME_DIR"
start_bus "$XDG_RUNTIME_DIR" || abort "no session bus"
background mutter mutter --x11 --replace
mutter_pid=$!
"$xtool" wm 15000 > /dev/null || abort "mutter did not start: $(tail -n 3 "$tmp/mutter.log" | tr '\n' ' ')"
# mutter lays the monitors out itself as it starts: wait until it has.
sleep 1

# The primary's geometry as X Y W H, and the other output's name.
primary() { xrandr --listmonitors | awk '/\*/ { split($3, g, "[x/+]"); print g[5], g[6], g[1], g[3] }'; }
other() { xrandr --listmonitors | awk 'NR > 1 && !/\*/ { print $NF }'; }

# The pointer rests at the centre of the other monitor all along: it sends nothing until the window
# comes to that monitor, and then it is at the centre, so the picture stays the still one.
read -r px py pw ph < <(primary)
read -r ox oy ow oh < <(xrandr --listmonitors | awk 'NR > 1 && !/\*/ { split($3, g, "[x/+]"); print g[5], g[6], g[1], g[3] }')
xdotool mousemove $((ox + ow / 2)) $((oy + oh / 2))
launch
if win=$(wait_window); then
    "$xtool" wmstate "$win" > "$tmp/wmstate"
    expect "mutter did not make the window full screen: $(tr '\n' ' ' < "$tmp/wmstate")" grep -qx _NET_WM_STATE_FULLSCREEN "$tmp/wmstate"
    check_primary "$win" "under mutter" "$px" "$py" "$pw" "$ph"
    # Another output becomes the primary: the window moves there.
    xrandr --output "$(other)" --primary
    read -r px py pw ph < <(primary)
    check_primary "$win" "under mutter, after a change of primary" "$px" "$py" "$pw" "$ph"
    # Killed and started again, mutter lays the monitors out its own way and leaves the window where
    # it was, over another monitor now: the program asks again for the primary. (Its moves may pass
    # under the pointer, so the picture may turn: only the place is checked.)
    xrandr --output "$(other)" --left-of "$(xrandr --listmonitors | awk '/\*/ { print $NF }')"
    read -r px py pw ph < <(primary)
    expect "under mutter, the window did not follow the primary to $px $py: $("$xtool" geometry "$win")" \
        poll 3 window_at "$win" "$px $py $pw $ph"
    stop_helper "$mutter_pid" KILL
    background mutter-again mutter --x11 --replace
    mutter_pid=$!
    poll 15 "$xtool" wm 1000 > /dev/null 2>&1 || abort "mutter did not start again"
    sleep 1
    read -r px py pw ph < <(primary)
    expect "after mutter was killed and started again, the window is at $("$xtool" geometry "$win"), not the primary's $px $py $pw $ph" \
        poll 3 window_at "$win" "$px $py $pw $ph"
    # The primary changes while the window is iconified, and mutter is killed just as it restores
    # it: its successor takes the window in as a plain one, over whichever monitor.
    for round in 1 2; do
        xrandr --output "$(other)" --primary
        sleep 1
        xdotool windowminimize "$win"
        sleep 1
        xdotool windowmap "$win" windowactivate "$win" 2> /dev/null
        stop_helper "$mutter_pid" KILL
        background "mutter-round-$round" mutter --x11 --replace
        mutter_pid=$!
        poll 15 "$xtool" wm 1000 > /dev/null 2>&1 || abort "mutter did not start again"
        read -r px py pw ph < <(primary)
        expect "round $round: restored as mutter was killed, the window is at $("$xtool" geometry "$win"), not full screen over the primary's $px $py $pw $ph" \
            poll 5 window_at "$win" "$px $py $pw $ph"
    done
    # Replaced by another mutter, the one leaving removes the check window's property from the root,
    # at times after its successor has set it: the window manager runs, but the root no longer says
    # so. The window must still follow the primary.
    old_pid=$mutter_pid
    background mutter-replacing mutter --x11 --replace
    mutter_pid=$!
    # The one before leaves once its successor holds the manager's selection; the root's property
    # may be gone already, and is made to be gone for sure.
    stop_helper "$old_pid" 0
    kill -0 "$mutter_pid" 2> /dev/null || abort "mutter did not replace the one before: $(tail -n 3 "$tmp/mutter-replacing.log" | tr '\n' ' ')"
    sleep 2
    xprop -root -remove _NET_SUPPORTING_WM_CHECK
    # Iconified and restored after the move, the window goes back where mutter last placed it
    # itself, over the other monitor, and it must be asked again.
    for step in "primary changed" "iconified and restored"; do
        if [ "$step" = "primary changed" ]; then
            xrandr --output "$(other)" --primary
        else
            xdotool windowminimize "$win"
            sleep 1
            xdotool windowmap "$win" windowactivate "$win" 2> /dev/null
        fi
        read -r px py pw ph < <(primary)
        expect "replaced mutter, $step: the window is at $("$xtool" geometry "$win"), not full screen over the primary's $px $py $pw $ph" \
            poll 5 window_at "$win" "$px $py $pw $ph"
    done
    # The keyboard's focus may have stayed with mutter's own windows after its restarts, and a
    # mutter just started on a busy machine may take a while to hand it over: asked again, a few times.
    for attempt in 1 2 3; do
        xdotool windowactivate "$win" 2> /dev/null
        xdotool key Escape
        wait_exit 2
        status=$?
        [ "$status" = 124 ] || break
    done
    expect "Esc under mutter: status $status (after $attempt attempts of two seconds): $(cat "$tmp/err")" test "$status" = 0
else
    fail "under mutter: $(no_window)"
fi

finish
