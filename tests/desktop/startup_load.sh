#!/usr/bin/env bash
# Start-up on a busy machine: with eight busy processes a core running from before the first start
# to the end (as many as a parallel build keeps busy; two a core did not slow the compositors enough
# to show the fault below), and the pointer resting at the centre of the output, the first picture
# is the still picture and stays so, on weston's Xwayland, natively on weston, on sway's Xwayland
# and natively on sway, QV_RUNS times each (default 3). A compositor slowed down by the load used to
# speak of the pointer in the coordinates of the window's first, smaller place after the window had
# already taken its full-screen one, and the picture turned.
#   startup_load.sh QUORVELANTIS REPLAY XTOOL
set -u
here=$(dirname "$0")
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$1" "$2" "$3"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"

runs=${QV_RUNS:-3}
[[ $runs =~ ^[1-9][0-9]*$ ]] || abort "QV_RUNS must be a whole number of runs, not \"$runs\""
for tool in weston sway grim; do
    command -v "$tool" > /dev/null || abort "no $tool (packages weston, sway, grim)"
done

# Larger than every output below, so that the pointer can leave one.
start_x xvfb Xvfb -screen 0 1280x1024x24 -nolisten tcp -noreset || abort "no X server"
for ((i = 0; i < 8 * $(nproc); i++)); do
    background "busy-$i" sh -c 'while :; do :; done'
done

# Polls until SHOOT OUT.png [BOX] shows the still picture W x H (but for the box around a cursor),
# then checks that it still does a second later; fails saying what differs.  stays_still WHAT W H
# SHOOT [X0 Y0 X1 Y1]
stays_still() {
    local what=$1 w=$2 h=$3 take=$4 out=$tmp/shot.png
    shift 4
    [ -s "$tmp/still-${w}x$h.png" ] || first_frame "$w" "$h" "$tmp/still-${w}x$h.png"
    if poll 8 shows ${1+--outside} "$@" "$tmp/still-${w}x$h.png" "$out" "$take"; then
        sleep 1
        if shows ${1+--outside} "$@" "$tmp/still-${w}x$h.png" "$out" "$take"; then
            pass
            return
        fi
    fi
    fail "$what: with the pointer at the centre the picture turned ($(differing "$out" "$tmp/still-${w}x$h.png" "$@") pixels differ): $(head -c 200 "$tmp/err" | tr '\n' ' ')"
}

# --- weston: its Xwayland, then natively -----------------------------------------------------------
runtime=$tmp/weston socket=quorvelantis-startup
new_runtime "$runtime"
wl_shot() { weston_shot "$runtime" "$socket" "$1"; }
if start_weston "$runtime" "$socket" 1024 768 1 --xwayland; then
    weston_pid=$!
    xdisplay=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$tmp/weston.log" | head -n 1)
    [ -n "$xdisplay" ] || fail "weston started no Xwayland: $(grep -i xwayland "$tmp/weston.log" | tail -n 2 | tr '\n' ' ')"
    # weston's screenshots show its cursor at the centre.
    box=(504 376 560 432)
    for ((run = 1; run <= runs; run++)); do
        if [ -n "$xdisplay" ]; then
            launch DISPLAY="$xdisplay"
            stays_still "weston's Xwayland, run $run" 1024 768 wl_shot "${box[@]}"
            stop_program
        fi
        launch -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket"
        stays_still "weston, run $run" 1024 768 wl_shot "${box[@]}"
        stop_program
    done
    stop_helper "$weston_pid"
else
    fail "weston did not start"
fi

# --- sway: its Xwayland, then natively -------------------------------------------------------------
home=$tmp/sway
sway_shot() { env XDG_RUNTIME_DIR="$home" WAYLAND_DISPLAY=wayland-1 grim -o X11-1 "$1" 2> /dev/null; }
swaymsg_() { SWAYSOCK=$(compgen -G "$home/sway-ipc.*.sock") swaymsg "$@"; }
if start_sway "$home" 1280 800 1 enable; then
    sway_pid=$!
    # sway hands its clients the Xwayland display it made.
    swaymsg_ exec "echo \$DISPLAY > $home/xdisplay" > /dev/null
    poll 10 test -s "$home/xdisplay" || fail "sway made no Xwayland display: $(tail -n 3 "$tmp/sway.log" | tr '\n' ' ')"
    xdisplay=$(cat "$home/xdisplay" 2> /dev/null)
    # Xwayland lets in only sway's user: the program runs as that user too, from a copy it can reach.
    cp "$prog" "$tmp/quorvelantis"
    chmod 755 "$tmp/quorvelantis"
    mapfile -d '' -t as < <(unprivileged)
    for ((run = 1; run <= runs; run++)); do
        if [ -n "$xdisplay" ]; then
            ${as[@]+"${as[@]}"} env DISPLAY="$xdisplay" "$tmp/quorvelantis" > "$tmp/out" 2> "$tmp/err" &
            prog_pid=$!
            stays_still "sway's Xwayland, run $run" 1280 800 sway_shot
            stop_program
        fi
        launch -u DISPLAY XDG_RUNTIME_DIR="$home" WAYLAND_DISPLAY=wayland-1
        stays_still "sway, run $run" 1280 800 sway_shot
        stop_program
    done
    stop_helper "$sway_pid"
else
    fail "sway did not start"
fi

finish
