#!/usr/bin/env bash
# The Windows program under wine on Xorg with the dummy video driver, no window manager: the window
# covers the monitor and shows the replay frame at its size, follows it through a change of
# resolution, and on a 144 Hz mode draws no more than 100 frames a second. One monitor: wine 8
# reports only one of the dummy driver's two and places windows as if it stood at the origin.
#   display.sh SOURCE_DIR WINE_SH WINE_ROOT QUORVELANTIS PROBE WINTOOL LINUX_REPLAY XTOOL
set -u
src=$1 exe=$4 probe=$5 wintool=$6
# shellcheck source=tests/lib/program.sh
source "$src/tests/lib/program.sh" "$exe" "$7" "$8"
# shellcheck source=tests/lib/displays.sh
source "$src/tests/lib/displays.sh"
# shellcheck source=tests/windows/lib_wine.sh
source "$src/tests/windows/lib_wine.sh" "$2" "$3"

# Windows has the window over the whole monitor, W x H.  covers W H
covers() { windows "$wintool" window 1000 > "$tmp/window" 2>&1 && grep -qx "rect 0 0 $1 $2" "$tmp/window"; }

# Polls until Windows has the window over the whole monitor, W x H.   covering WHAT W H
covering() {
    if poll 5 covers "$2" "$3"; then pass; else
        fail "$1: Windows has the window at $(grep rect "$tmp/window"), not over the monitor's 0 0 $2 $3"
    fi
}

start_x xorg Xorg -config "$src/tests/desktop/xorg-dummy.conf" -logfile "$tmp/xorg.log" -noreset -nolisten tcp || abort "no X server"
xrandr --output DUMMY0 --primary --mode 1920x1080 || abort "xrandr could not set 1920x1080: $(xrandr | head -n 3 | tr '\n' ' ')"
# A wineserver keeps the screen of the display it started on.
windows --stop
windows --start || abort "wine did not start on $DISPLAY"

# --- The monitor's mode changed under the running program -----------------------------------------
xdotool mousemove 960 540
run_windows "$exe"
if wait_window > /dev/null; then
    covering "at 1920x1080" 1920 1080
    first_frame 1920 1080 "$tmp/expected-1920.png"
    if poll 3 shows "$tmp/expected-1920.png" "$tmp/at-1920.png" shot 0 0 1920 1080; then pass; else
        fail "at 1920x1080: the monitor differs from the replay frame in $(differing "$tmp/at-1920.png" "$tmp/expected-1920.png") pixels"
    fi
    xrandr --output DUMMY0 --mode 1280x720
    covering "after the change to 1280x720" 1280 720
    # The pointer, still where the old centre was, may turn the picture about the new centre until it
    # comes to rest at the new one: the monitor then shows a frame the replay tool draws at 1280x720
    # after the same moves, with the turn stopped.
    xdotool mousemove 640 360
    sleep 0.5
    shot "$tmp/at-1280.png" 0 0 1280 720
    if k=$(find_frame 1280 720 "move 960 540\n" "move 640 360\ntick 1\n" 400 "$tmp/at-1280.png"); then
        pass
        echo "after the change the picture had turned $k frames"
    else
        fail "after the change to 1280x720 the monitor shows no frame the replay tool draws at that size"
    fi
    sleep 0.3
    shot "$tmp/still-1280.png" 0 0 1280 720
    expect "the pointer at the new centre did not stop the turn" same "$tmp/at-1280.png" "$tmp/still-1280.png"
    xdotool key Escape
    wait_exit 3
    status=$?
    expect "Esc after the change: status $status" test "$status" = 0
else
    fail "$(no_window)"
fi
stop_program

# --- A 144 Hz primary: at most 100 frames a second ----------------------------------------------
xrandr --output DUMMY0 --mode 1024x768_144
xdotool mousemove 612 384
run_windows "$probe" run
if wait_window > /dev/null; then
    sleep 2
    xdotool key Escape
    wait_exit 5
    read -r _ frames _ seconds < <(grep '^frames ' "$tmp/out")
    echo "${frames:-?} frames in ${seconds:-?} s on the 144 Hz primary"
    expect "at 144 Hz: ${frames:-?} frames in ${seconds:-?} s, more than 100 a second" \
        awk -v f="${frames:-0}" -v s="${seconds:-0}" 'BEGIN { exit !(f > 50 && f <= 100 * s + 1) }'
else
    fail "144 Hz: the probe: $(no_window)"
fi
stop_program

finish
