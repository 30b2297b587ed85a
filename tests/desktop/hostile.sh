#!/usr/bin/env bash
# The program on bare X servers under conditions a user may not choose: a display without shared
# memory (as over ssh) gets only what changed; a flood of pointer moves does not hold up SIGTERM; the
# keyboard's focus goes back where it was; a display that cannot be opened is named with the cause;
# a close and the server's end at once still end the program.
#   hostile.sh QUORVELANTIS REPLAY XTOOL
set -u
here=$(dirname "$0")
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$1" "$2" "$3"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"
W=1920 H=1080 CX=960 CY=540

# Bytes the program has written to any descriptor so far: here, all of it to the X server.
written() { awk '/^wchar/{print $2}' "/proc/$prog_pid/io"; }

start_x xvfb Xvfb -screen 0 ${W}x${H}x24 -nolisten tcp -noreset -extension MIT-SHM || abort "no X server"
server_pid=$!

# --- No shared memory: a still picture sends nothing, a turning one little more than its changes --
first_frame $W $H "$tmp/expected.png"
xdotool mousemove $CX $CY
launch
wait_window > /dev/null || abort "without shared memory: $(no_window)"
if poll 3 shows "$tmp/expected.png" "$tmp/still.png" shot; then pass; else
    fail "without shared memory the window differs from the first frame in $(differing "$tmp/still.png" "$tmp/expected.png") pixels"
fi
before=$(written)
sleep 1
after=$(written)
expect "a still picture sent $((after - before)) bytes in a second" test $((after - before)) -eq 0

# One change of the picture, exactly: a drag sets the zoom and the pointer returns to the centre, so
# the sphere does not turn; the replay tool says which pixels that frame changes.
row=500
before=$(written)
xdotool mousedown 1 mousemove $CX $row mouseup 1 mousemove $CX $CY
sleep 1
after=$(written)
printf 'screen %d %d\ndrag %d %d\nmove %d %d\ntick 1\n' $W $H $CX $row $CX $CY | "$replay" --png "$tmp/zoomed.png"
if poll 2 shows "$tmp/zoomed.png" "$tmp/now.png" shot; then pass; else
    fail "after the drag the window differs from the replay frame in $(differing "$tmp/now.png" "$tmp/zoomed.png") pixels"
fi
changed=$(differing "$tmp/expected.png" "$tmp/zoomed.png")
sent=$((after - before))
echo "without shared memory: $sent bytes sent for one frame changing $changed pixels ($((sent / (changed > 0 ? changed : 1))) bytes each)"
# Four bytes a changed pixel and a request's header for every few; the whole frame would be 3 MB, and
# bands across the width over 60 bytes a changed pixel.
expect "$sent bytes for one frame changing $changed pixels: more than 24 bytes each" test "$sent" -le $((24 * changed))
expect "nothing sent for a frame that changed $changed pixels" test "$sent" -gt 0

# --- A flood of pointer moves, then SIGTERM ---------------------------------------------------------
"$xtool" flood $((CX + 50)) $CY 100000
start_ms=$(now_ms)
kill -TERM "$prog_pid"
wait_exit 5
status=$?
took=$(($(now_ms) - start_ms))
expect "SIGTERM after a flood: status $status after $took ms" test "$status" = 0
expect "SIGTERM after a flood took $took ms" test "$took" -lt 1000

# --- The keyboard's focus goes back to the window that had it ------------------------------------
background holder xev -name holder -geometry 200x200+10+10
holder=$("$xtool" wait holder 5000) || abort "xev did not show its window"
xdotool windowfocus "$holder"
launch
wait_window > /dev/null || abort "with a window holding the focus: $(no_window)"
xdotool key Escape
wait_exit 2
status=$?
expect "Esc: status $status" test "$status" = 0
focus=$(xdotool getwindowfocus 2>&1)
expect "after the program ended the focus is on $focus, not on the window that had it ($holder)" test "$focus" = "$holder"

# --- A display that cannot be opened is named, with the cause --------------------------------------
DISPLAY=:987 "$prog" > "$tmp/out" 2> "$tmp/err"
status=$?
expect "no server at :987: status $status" test "$status" = 1
expect "no server at :987: expected one line naming it, got: $(cat "$tmp/err")" \
    test "$(cat "$tmp/err")" = 'Quorvelantis: cannot open the display: no X server is running at ":987"'

# --- Asked to close just as the X server goes away: it still ends ----------------------------------
# (Last: it ends the server.) Through a dead connection SDL would wait forever for its window to
# unmap.
launch
wait_window > /dev/null || abort "before the server's end: $(no_window)"
kill -TERM "$prog_pid" "$server_pid"
wait_exit 3
status=$?
expect "closing as the server went away: still running after 3 s" test "$status" != 124

finish
