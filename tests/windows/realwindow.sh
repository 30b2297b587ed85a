#!/usr/bin/env bash
# The Windows program in a real window under wine, inside Xvfb without a window manager, at two
# screen sizes: the window, its first picture against the Linux replay tool's first frame, turning,
# key 3, Esc; then, through the test build quorvelantis-probe, a failure shown in a message box,
# the frame rate's upper bound, the x87 control word at every event, the form's colour before the
# first tick and on a repaint between ticks, resting while covered or minimised; Alt+F4 and logging
# off; and the screen saver left alone.
#   realwindow.sh WINE_SH WINE_ROOT QUORVELANTIS PROBE WINTOOL LINUX_REPLAY XTOOL
set -u
exe=$3 probe=$4 wintool=$5
here=$(dirname "$0")
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$exe" "$6" "$7"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"
# shellcheck source=tests/windows/lib_wine.sh
source "$here/lib_wine.sh" "$1" "$2"
xvfb_pid=

# Starts Xvfb at W x H and wine's server on it: a server keeps the screen of the display it started
# on, so the one of the display before is ended first.  start_display W H
start_display() {
    W=$1 H=$2 CX=$(($1 / 2)) CY=$(($2 / 2))
    [ -n "$xvfb_pid" ] && stop_helper "$xvfb_pid"
    windows --stop
    start_x xvfb Xvfb -screen 0 "${W}x${H}x24" -nolisten tcp -noreset || abort "no X server"
    xvfb_pid=$!
    windows --start || abort "wine did not start on $DISPLAY"
}

# Takes screenshots until one is a frame the replay tool draws after SCRIPT (a script's lines), up
# to three tries, a tenth of a second apart; prints the frame.  frame_after SCRIPT
frame_after() {
    for _ in 1 2 3; do
        shot "$tmp/turning.png"
        find_frame "$W" "$H" "$1" "" 400 "$tmp/turning.png" && return 0
        sleep 0.1
    done
    return 1
}

saver_is() { [ "$("$xtool" saver)" = "$1" ]; }
# Every pixel of the screen in the colour C, or none.  all_in C; none_in C
all_in() { shot "$tmp/background.png" && [ "$("$xtool" count "$tmp/background.png" "$1")" = $((W * H)) ]; }
none_in() { shot "$tmp/drawn.png" && [ "$("$xtool" count "$tmp/drawn.png" "$1")" = 0 ]; }
still_said() { grep -q '^still after' "$tmp/out"; }

for size in "1024 768" "1280 720"; do
    # shellcheck disable=SC2086 # two words
    start_display $size
    at="at ${W}x$H"

    # --- The window and its first picture, the pointer resting at the centre -------------------
    xdotool mousemove $CX $CY
    run_windows "$exe"
    win=$(wait_window) || { fail "$at: $(no_window)"; continue; }
    expect "$at: the window is not the whole screen: $("$xtool" geometry "$win")" \
        test "$("$xtool" geometry "$win")" = "0 0 $W $H"
    windows "$wintool" window 5000 > "$tmp/window" 2>&1
    for line in "rect 0 0 $W $H" "popup 1" "maximised 1" "dpi-awareness 2"; do
        expect "$at: Windows does not see '$line' of the window: $(tr '\n' ',' < "$tmp/window")" grep -qx "$line" "$tmp/window"
    done
    # The form's icon, as the desktop gets it from wine.
    "$xtool" props "$win" > "$tmp/props"
    expect "$at: the desktop does not show a 32x32 icon: $(cat "$tmp/props")" grep -qx 'icon 32x32' "$tmp/props"
    first_frame "$W" "$H" "$tmp/first.png"
    if poll 3 shows "$tmp/first.png" "$tmp/a.png" shot; then pass; else
        fail "$at: the start-up picture differs from the replay tool's first frame in $(differing "$tmp/a.png" "$tmp/first.png") pixels"
    fi

    # --- Turning: the pointer 100 pixels right of the centre ------------------------------------
    xdotool mousemove $((CX + 100)) $CY
    sleep 0.3
    if k=$(frame_after "move $((CX + 100)) $CY\n"); then
        expect "$at: the picture did not turn (frame $k after the move)" test "$k" -gt 0
    else
        fail "$at: the turning window matches no frame the replay tool draws after the move"
    fi

    # --- Back at the centre it stands still; key 3 hides the orange family; Esc ends it -------
    xdotool mousemove $CX $CY
    sleep 0.3
    shot "$tmp/e.png"
    sleep 0.2
    shot "$tmp/e2.png"
    expect "$at: the picture moved with the pointer back at the centre" same "$tmp/e.png" "$tmp/e2.png"
    key3_then_esc "$at" "$tmp/e.png" shot
done

# --- A failure is shown in a message box; the status says it failed ---------------------------
run_windows "$probe" fail
windows "$wintool" msgbox 10000 > "$tmp/box" 2>&1
expect "the failure's message box is missing or says something else: $(cat "$tmp/box")" \
    test "$(cat "$tmp/box")" = "cannot use the display: the probe refuses it"
wait_exit 5
status=$?
expect "after the failure: status $status, not 1" test "$status" = 1

# --- At most 100 frames a second, and every event at 64-bit precision ------------------------
xdotool mousemove $((CX + 50)) $((CY + 30))
run_windows "$probe" run
wait_window > /dev/null || abort "the probe: $(no_window)"
sleep 2
xdotool key Escape
wait_exit 5
status=$?
expect "probe: status $status: $(cat "$tmp/err")" test "$status" = 0
read -r _ frames _ seconds < <(grep '^frames ' "$tmp/out")
read -r _ events _ exact _ spoiled < <(grep '^events ' "$tmp/out")
echo "the probe presented ${frames:-?} frames in ${seconds:-?} s"
# One frame more than the span holds, for the first one at its start.
expect "more than 100 frames a second: ${frames:-?} in ${seconds:-?} s" \
    awk -v f="${frames:-0}" -v s="${seconds:-0}" 'BEGIN { exit !(f > 50 && f <= 100 * s + 1) }'
expect "events handed at less than 64-bit precision: ${exact:-?} of ${events:-?} exact, spoiled ${spoiled:-?} times" \
    test "${exact:-0}" = "${events:-x}" -a "${spoiled:-0}" -gt 0

# --- The form's colour before the first tick, and wherever Windows repaints between two ticks -----
# The probe stops the timer after a given number of ticks; restoring a minimised window makes
# Windows ask for a repaint.
btnface=$(windows "$wintool" syscolor)
run_windows "$probe" still 0
wait_window > /dev/null || abort "the probe: $(no_window)"
if poll 3 all_in "$btnface"; then pass; else
    fail "before the first tick the window shows $("$xtool" count "$tmp/background.png" "$btnface") of $((W * H)) pixels in the form's colour $btnface"
fi
xdotool key Escape
wait_exit 3
run_windows "$probe" still 30
wait_window > /dev/null || abort "the probe: $(no_window)"
expect "30 ticks did not cover the form's colour" poll 3 none_in "$btnface"
# Only once the last tick's frame is shown: a tick after the repaint would cover it again.
expect "the probe did not stop ticking within 10 s" poll 10 still_said
windows "$wintool" minimize 300
if poll 3 all_in "$btnface"; then pass; else
    fail "after a repaint between two ticks the window shows $("$xtool" count "$tmp/background.png" "$btnface") of $((W * H)) pixels in the form's colour"
fi
xdotool key Escape
wait_exit 3
status=$?
expect "still probe: status $status" test "$status" = 0

# --- Resting: covered whole by another window, then minimised, for 1.5 s each -----------------
run_windows "$probe" run
wait_window > /dev/null || abort "the probe: $(no_window)"
sleep 1
windows "$wintool" cover 1500
windows "$wintool" minimize 1500
sleep 1
xdotool key Escape
wait_exit 5
read -r _ frames _ seconds < <(grep '^frames ' "$tmp/out")
read -r _ ticks < <(grep '^ticks ' "$tmp/out")
echo "resting: ${ticks:-?} ticks, ${frames:-?} of them drawn"
# The turning goes on unseen, but nothing is drawn: of 3 s, at least 2 s of ticks undrawn.
expect "covered and minimised, it did not rest: ${frames:-?} frames drawn of ${ticks:-?} ticks" \
    test $((${ticks:-0} - ${frames:-0})) -ge 120 -a "${frames:-0}" -ge 60

# --- Alt+F4 asks the window to close, as a window manager's close does: status 0 ----------------
run_windows "$exe"
wait_window > /dev/null || abort "$(no_window)"
xdotool key alt+F4
wait_exit 3
status=$?
expect "Alt+F4: status $status within three seconds" test "$status" = 0

# --- Logging off: the window agrees to it and the form closes, status 0 --------------------------
run_windows "$exe"
wait_window > /dev/null || abort "$(no_window)"
answer=$(windows "$wintool" endsession 2>&1)
wait_exit 3
status=$?
expect "logging off: the window answered '$answer' and the program ended with status $status" \
    test "$answer" = 1 -a "$status" = 0

# --- The screen saver comes on while it runs (last: it blanks the screen) -----------------------
xset s 1
xset s reset
run_windows "$exe"
wait_window > /dev/null || abort "$(no_window)"
if poll 4 saver_is on; then pass; else
    fail "the screen saver stayed $("$xtool" saver) for 4 s of idleness while the program ran"
fi
expect "the program ended while the saver came on: $(cat "$tmp/err")" kill -0 "$prog_pid"
xset s off
stop_program

finish
