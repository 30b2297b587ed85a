#!/usr/bin/env bash
# A long run of the recorded program natively on sway (its X11 backend inside Xvfb, the pixman
# renderer; as nobody when run as root), with a random event every 1 to 5 s: the output's mode and
# scale changed with swaymsg, the output disabled and enabled, workspaces switched, keys 1-5, zoom
# drags, pointer floods, the pointer resting at the centre and elsewhere, and bursts of load on every
# core and of memory. Every few events a checkpoint: with the pointer at the centre, the output
# (read by grim) shows exactly the replay of the record so far. At the end the axes equal the
# replay's, the program's resources have not grown since the warm-up, and nothing it started
# outlives it.
#   sway.sh RECORD_PROGRAM REPLAY XTOOL MINUTES SEED
set -u
here=$(dirname "$0")
record_prog=$1 minutes=$4 seed=$5
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$1" "$2" "$3"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"
# shellcheck source=tests/chaos/lib.sh
source "$here/lib.sh"
for tool in sway swaymsg grim python3 stress-ng; do
    command -v "$tool" > /dev/null || abort "no $tool: install the desktop packages (tools/dev chaos does)"
done

# Larger than every mode below, so that the output's window fits.
n=$(free_display)
start_x xvfb Xvfb ":$n" -screen 0 1700x1000x24 -nolisten tcp -noreset || abort "no X server on :$n"
home=$tmp/sway-chaos
start_sway "$home" 1280 800 1 disable || abort "sway did not start"
swaymsg_() { SWAYSOCK=$(compgen -G "$home/sway-ipc.*.sock") swaymsg "$@" > /dev/null; }

# The output's size in pixels as "W H", from sway; empty while it is disabled.
output_pixels() {
    SWAYSOCK=$(compgen -G "$home/sway-ipc.*.sock") swaymsg -t get_outputs -r | python3 -c '
import json, sys
for o in json.load(sys.stdin):
    if o.get("active"):
        m = o["current_mode"]
        print(m["width"], m["height"])'
}
# Whether the program's window is full screen on the focused workspace.
window_full() {
    SWAYSOCK=$(compgen -G "$home/sway-ipc.*.sock") swaymsg -t get_tree -r | python3 -c '
import json, sys
def walk(n):
    if n.get("name") == "Quorvelantis":
        return n.get("visible") and n.get("fullscreen_mode") == 1
    return any(walk(c) for c in n.get("nodes", []) + n.get("floating_nodes", []))
sys.exit(0 if walk(json.load(sys.stdin)) else 1)'
}
shot_output() { env XDG_RUNTIME_DIR="$home" WAYLAND_DISPLAY=wayland-1 grim -o X11-1 "$1" 2> /dev/null; }

read -r pw ph < <(output_pixels)
xdotool mousemove $((pw / 2)) $((ph / 2))
record=$tmp/record.script
env -u DISPLAY XDG_RUNTIME_DIR="$home" WAYLAND_DISPLAY=wayland-1 "$record_prog" "$record" > "$tmp/out" 2> "$tmp/err" &
prog_pid=$!
poll 10 window_full || abort "no full-screen window on sway: $(head -c 300 "$tmp/err")"

# --- Checkpoints ---------------------------------------------------------------------------------
away=0 disabled=0
end_transients() {
    if [ "$disabled" = 1 ]; then
        swaymsg_ output X11-1 enable
        disabled=0
    fi
    if [ "$away" = 1 ]; then
        swaymsg_ workspace 1
        away=0
    fi
    xdotool mouseup 1 2> /dev/null
}

# The output, once enabled again; the window as sway has it.
area() {
    poll 10 output_pixels > /dev/null
    echo 0 0 "$(output_pixels)"
}
window_placed() { window_full; }
shoot() { shot_output "$1"; }
where_is() { echo "output ${pw}x$ph, full screen: $(window_full && echo yes || echo no)"; }

# --- Events --------------------------------------------------------------------------------------
modes=(1280x800 1024x768 1600x900 800x600)
scales=(1 2)
ev_mode() {
    rand ${#modes[@]}
    swaymsg_ output X11-1 mode "${modes[rnd]}"
    happened "mode ${modes[rnd]}"
}
ev_scale() {
    rand ${#scales[@]}
    swaymsg_ output X11-1 scale "${scales[rnd]}"
    happened "scale ${scales[rnd]}"
}
ev_disable() {
    swaymsg_ output X11-1 disable
    disabled=1
    happened "output disabled and enabled"
}
ev_workspace() {
    swaymsg_ workspace 2
    away=1
    happened "workspace switched away and back"
}
ev_keys() { press_keys; }
events=(mode mode scale disable workspace keys keys drag drag flood rest rest cpu memory)

told_early_end() { echo "sway's log ends: $(tail -n 8 "$tmp/sway.log" | tr '\n' ' ')"; }

# --- The run -------------------------------------------------------------------------------------
chaos_start "$seed" "$minutes"
# Warm-up: the picture turns, a family goes and comes back, the output changes mode and scale and
# back, so that the code of each has run once (SDL keeps a cursor theme for each scale it met).
xdotool mousemove $((pw / 3)) $((ph / 3))
sleep 1
xdotool key 2 key 2
for change in "mode 1024x768" "scale 2" "mode 1280x800" "scale 1"; do
    # shellcheck disable=SC2086 # the words of the change
    swaymsg_ output X11-1 $change
    sleep 1
done
checkpoint warm-up
resources_start=$(resources "$prog_pid")
chaos_events

# --- The end: the output as at the start, a last checkpoint, resources, Esc ---------------------
end_transients
swaymsg_ output X11-1 mode 1280x800 scale 1
chaos_end
finish
