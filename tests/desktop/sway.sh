#!/usr/bin/env bash
# The program on sway (its X11 backend inside Xvfb, the pixman renderer; as nobody when run as root,
# since sway refuses root): natively on Wayland at scale 1 and at scale 1.5 the window is full screen
# on the output and shows the replay frame in the output's pixels, the pointer off the centre turns
# the picture and on the centre pixel stops it; on sway's Xwayland, with the pointer resting at the
# centre, the first frames are the still picture. On another workspace nothing is committed, and back
# on its own the picture turns on. A flood of pointer moves while the program's main thread waits
# for the processor does not get it dropped. Screenshots by grim, the window's place from swaymsg.
#   sway.sh QUORVELANTIS REPLAY XTOOL
set -u
here=$(dirname "$0")
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$1" "$2" "$3"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"

for tool in sway swaymsg grim python3; do
    command -v "$tool" > /dev/null || abort "no $tool (packages sway, grim, python3)"
done
# sway's runtime folder and home.
home=$tmp/sway
wayland=(-u DISPLAY XDG_RUNTIME_DIR="$home" WAYLAND_DISPLAY=wayland-1)

# Starts sway with an output of W x H pixels at SCALE, Xwayland enable or disable; W and H become the
# output's size.  sway_at W H SCALE XWAYLAND
sway_at() {
    start_sway "$home" "$@" || { fail "sway at $1x$2, scale $3, did not start"; return 1; }
    sway_pid=$!
    W=$1 H=$2
}

stop_sway() {
    stop_program
    stop_helper "$sway_pid"
}

swaymsg_() { SWAYSOCK=$(compgen -G "$home/sway-ipc.*.sock") swaymsg "$@"; }

# The output in its pixels.
shot_sway() { env XDG_RUNTIME_DIR="$home" WAYLAND_DISPLAY=wayland-1 grim -o X11-1 "$1" 2> /dev/null; }

# "X Y W H FULLSCREEN" of the program's window (in sway's logical units), from sway's tree.
window_place() {
    swaymsg_ -t get_tree -r | python3 -c '
import json, sys
def walk(n):
    if n.get("name") == "Quorvelantis":
        r = n["rect"]
        print(r["x"], r["y"], r["width"], r["height"], n.get("fullscreen_mode"))
        return True
    return any(walk(c) for c in n.get("nodes", []) + n.get("floating_nodes", []))
walk(json.load(sys.stdin))'
}

placed_at() { [ "$(window_place)" = "$1" ]; }

commits() { grep -c -E '^\[[0-9. ]+\] +-> wl_surface@[0-9]+\.commit\(\)' "$tmp/err"; }

# Checks the native program on the running sway: its window full screen over the output's
# UNITS_W x UNITS_H logical units, the still picture at W x H pixels, the pointer off the centre
# turning it, and the centre pixel stopping it again; Esc ends it.  native WHAT UNITS_W UNITS_H
native() {
    local what=$1 units="0 0 $2 $3"
    launch "${wayland[@]}"
    if poll 5 placed_at "$units 1"; then pass; else
        fail "$what: the window is at \"$(window_place)\" (x y width height full-screen), not full screen over $units: $(head -c 300 "$tmp/err")"
    fi
    still_turns_and_stops "$what" shot_sway "$W" "$H"
}

# Larger than every output below, so that the pointer can leave one.
start_x xvfb Xvfb -screen 0 1400x900x24 -nolisten tcp -noreset || abort "no X server"

# --- Natively at scale 1 ------------------------------------------------------------------------
if sway_at 1280 800 1 disable; then
    native "scale-1" 1280 800
    # On another workspace the compositor shows the window no more: nothing is committed (from the
    # program's protocol log); back on its workspace, the picture turns on.
    launch "${wayland[@]}" WAYLAND_DEBUG=client
    xdotool mousemove $((W / 2 + 100)) $((H / 2 + 60))
    sleep 1
    swaymsg_ workspace 2 > /dev/null
    sleep 0.5
    away=$(commits)
    sleep 1
    expect "on another workspace: $(($(commits) - away)) commits in a second" test "$(commits)" -eq "$away"
    swaymsg_ workspace 1 > /dev/null
    sleep 0.5
    shot_sway "$tmp/back-a.png"
    sleep 0.3
    shot_sway "$tmp/back-b.png"
    expect "back on its workspace the picture does not turn" test "$(differing "$tmp/back-a.png" "$tmp/back-b.png")" != 0
    stop_program
    # A flood of pointer moves while the program's main thread gets almost no time (the idle class,
    # every core busy): sway drops a client once its socket is full, so the moves must be read all
    # the same. Read only as the program pumped its events, 3,000 were enough to be dropped, every
    # time. The main thread, starved, may still be caught inside SDL's pump, where it has claimed
    # the socket and no other thread reads: up to three tries, each with a program of its own.
    survived=0
    for try in 1 2 3; do
        launch "${wayland[@]}"
        if ! poll 5 placed_at "0 0 $W $H 1"; then
            fail "before the flood: the window is at \"$(window_place)\", not full screen"
            break
        fi
        chrt --idle -p 0 "$prog_pid"
        busy=()
        for ((i = 0; i < $(nproc); i++)); do
            background "busy-$try-$i" sh -c 'while :; do :; done'
            busy+=("$!")
        done
        "$xtool" flood $((W / 3)) $((H / 3)) 10000
        sleep 1
        for pid in "${busy[@]}"; do stop_helper "$pid"; done
        sleep 1.5
        kill -0 "$prog_pid" 2> /dev/null && survived=1
        [ "$survived" = 0 ] && echo "flood, try $try: $(head -c 200 "$tmp/err")"
        stop_program
        [ "$survived" = 1 ] && break
    done
    expect "a flood of 10,000 moves while its main thread waited got it dropped in $try tries" test "$survived" = 1
    xdotool mousemove $((W / 2)) $((H / 2))
    stop_sway
fi

# --- Natively at scale 1.5 ----------------------------------------------------------------------
# grim makes its image from the output's logical size in whole units: 1281 x 801 pixels are exactly
# 854 x 534 units, so that the image is the output's own pixels. The centre pixel (640, 400) still
# lies between units, at (426.67, 266.67), where the pointer used to turn the picture.
if sway_at 1281 801 1.5 disable; then
    native "scale-1.5" 854 534
    stop_sway
fi

# --- On sway's Xwayland -------------------------------------------------------------------------
# The pointer rests at the centre: the first frames are the still picture, in every run.
if sway_at 1280 800 1 enable; then
    # sway hands its clients the Xwayland display it made.
    swaymsg_ exec "echo \$DISPLAY > $home/xdisplay" > /dev/null
    poll 5 test -s "$home/xdisplay" || fail "sway made no Xwayland display: $(tail -n 3 "$tmp/sway.log" | tr '\n' ' ')"
    xdisplay=$(cat "$home/xdisplay" 2> /dev/null)
    first_frame 1280 800 "$tmp/still.png"
    # Xwayland lets in only sway's user: the program runs as that user too, from a copy it can reach.
    cp "$prog" "$tmp/quorvelantis"
    chmod 755 "$tmp/quorvelantis"
    mapfile -d '' -t as < <(unprivileged)
    for run in 1 2; do
        [ -n "$xdisplay" ] || break
        ${as[@]+"${as[@]}"} env DISPLAY="$xdisplay" "$tmp/quorvelantis" > "$tmp/out" 2> "$tmp/err" &
        prog_pid=$!
        sleep 2
        shot_sway "$tmp/xwayland-$run.png"
        expect "Xwayland, run $run: with the pointer at the centre the picture turned ($(differing "$tmp/xwayland-$run.png" "$tmp/still.png") pixels differ): $(head -c 200 "$tmp/err")" \
            same "$tmp/xwayland-$run.png" "$tmp/still.png"
        stop_program
    done
    stop_sway
fi

finish
