#!/usr/bin/env bash
# The program on Wayland alone (weston on its X11 backend inside Xvfb; the program gets only
# WAYLAND_DISPLAY): the picture is the replay frame at the output's size in pixels, at scale 1 and
# at scale 2; Esc, key 3 and SIGTERM act as on X11, and a compositor that goes away ends it as a lost
# display. A still picture commits nothing, and a turning one damages only part of the window.
#   wayland.sh QUORVELANTIS REPLAY XTOOL
set -u
here=$(dirname "$0")
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$1" "$2" "$3"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"

runtime=$tmp/runtime socket=quorvelantis-test
wayland=(-u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket")
# The whole output, in its pixels.
wl_shot() { weston_shot "$runtime" "$socket" "$1"; }
# How many of the program's requests on its surfaces its protocol log holds.  requests REGEX
requests() { grep -c -E "^\[[0-9. ]+\] +-> wl_surface@[0-9]+\.$1" "$tmp/err"; }

# Polls until the output shows the replay tool's first frame at its size, OW x OH pixels, but for
# the box around weston's cursor at the centre (SCALE times the cursor's size).
#   showing WHAT SCALE
showing() {
    local what=$1 s=$2 box
    box=($((OW / 2 - 8 * s)) $((OH / 2 - 8 * s)) $((OW / 2 + 40 * s)) $((OH / 2 + 40 * s)))
    first_frame "$OW" "$OH" "$tmp/expected-$s.png"
    if poll 5 shows --outside "${box[@]}" "$tmp/expected-$s.png" "$tmp/wayland-$s.png" wl_shot; then pass; else
        fail "$what: the output differs from the replay frame at ${OW}x$OH in $(differing "$tmp/wayland-$s.png" "$tmp/expected-$s.png" "${box[@]}") pixels: $(head -c 300 "$tmp/err")"
    fi
}

# Starts weston with an output of W x H logical pixels at SCALE; OW and OH become its size in
# pixels, weston_pid its id.  weston_at W H SCALE
weston_at() {
    new_runtime "$runtime"
    start_weston "$runtime" "$socket" "$@" || { fail "weston at $1x$2, scale $3, did not start"; return 1; }
    weston_pid=$!
    wl_shot "$tmp/weston.png" || { fail "weston gives no screenshot"; return 1; }
    read -r OW OH < <(png_size "$tmp/weston.png")
}

# Big enough for weston's window at both scales.
start_x xvfb Xvfb -screen 0 1280x1024x24 -nolisten tcp -noreset || abort "no X server"

# --- Scale 1: the picture, key 3 and Esc -------------------------------------------------------
if weston_at 1024 768 1; then
    launch "${wayland[@]}"
    showing "scale 1" 1
    key3_then_esc "on Wayland" "$tmp/wayland-1.png" wl_shot
    # What the compositor is sent, from the program's protocol log: for a still picture nothing; for
    # a turning one frames whose damage is not the whole window.
    launch "${wayland[@]}" WAYLAND_DEBUG=client
    showing "scale 1, protocol logged" 1
    still=$(requests 'commit\(\)')
    sleep 2
    expect "a still picture: $(($(requests 'commit\(\)') - still)) commits in 2 s" test "$(requests 'commit\(\)')" -eq "$still"
    xdotool mousemove $((OW / 2 + 100)) $((OH / 2 + 60))
    sleep 0.5
    commits=$(requests 'commit\(\)') whole=$(requests "damage_buffer\\(0, 0, $OW, $OH\\)")
    sleep 1
    commits=$(($(requests 'commit\(\)') - commits)) whole=$(($(requests "damage_buffer\\(0, 0, $OW, $OH\\)") - whole))
    expect "a turning picture: $commits commits in a second, $whole of the whole window" test "$commits" -gt 0 -a "$whole" -eq 0
    stop_program
    xdotool mousemove $((OW / 2)) $((OH / 2))
    # The compositor goes away under the running program: a lost display, as on X11.
    launch "${wayland[@]}"
    showing "scale 1, again" 1
    stop_helper "$weston_pid"
    wait_exit 2
    status=$?
    expect "compositor gone: status $status within two seconds" test "$status" != 124 -a "$status" != 0 -a "$status" -lt 128
    expect "compositor gone: expected one line, got: $(cat "$tmp/err")" test "$(wc -l < "$tmp/err")" -eq 1
    stop_program
fi

# --- Scale 2: the picture in the output's pixels, lines one pixel wide; SIGTERM -----------------
# 640 x 400 logical pixels, 1280 x 800 in the output.
if weston_at 640 400 2; then
    expect "weston at scale 2 made a ${OW}x$OH output, not 1280x800" test "$OW $OH" = "1280 800"
    launch "${wayland[@]}"
    showing "scale 2" 2
    # The pointer comes in logical units: only doubled does the output's centre stop the turn.
    xdotool mousemove $((OW / 2 + 100)) $((OH / 2))
    sleep 0.3
    xdotool mousemove $((OW / 2)) $((OH / 2))
    sleep 0.3
    wl_shot "$tmp/stopped-a.png"
    sleep 0.3
    wl_shot "$tmp/stopped-b.png"
    expect "scale 2: the pointer off the centre did not turn the picture" \
        test "$(differing "$tmp/stopped-a.png" "$tmp/expected-2.png" "${box[@]}")" != 0
    expect "scale 2: the pointer at the output's centre did not stop the turn ($(differing "$tmp/stopped-a.png" "$tmp/stopped-b.png" "${box[@]}") pixels moved)" \
        same "$tmp/stopped-a.png" "$tmp/stopped-b.png" "${box[@]}"
    kill -TERM "$prog_pid"
    wait_exit 2
    status=$?
    expect "SIGTERM on Wayland: status $status within two seconds: $(cat "$tmp/err")" test "$status" = 0
    stop_program
    stop_helper "$weston_pid"
fi

finish
