#!/usr/bin/env bash
# A long run of the recorded program on Xorg with the dummy driver, two monitors and a window manager,
# with a random event every 1 to 5 s: the primary's mode (144 Hz among them), which monitor is
# primary, the other monitor off and on, the window manager killed and restarted or replaced,
# windows covering the program wholly and partly, iconify and restore, keys 1-5, zoom drags, pointer
# floods, the pointer resting at the centre and elsewhere, and bursts of load on every core and of
# memory. Every few events a checkpoint: with the pointer at the centre, the primary monitor shows
# exactly the replay of the record so far. At the end the axes equal the replay's, the program's
# resources have not grown since the warm-up, and nothing it started outlives it.
#   x11.sh RECORD_PROGRAM REPLAY XTOOL MINUTES openbox|mutter SEED
# QV_SHOTS=DIR keeps the pictures of the checkpoints that failed, with the record.
set -u
here=$(dirname "$0")
record_prog=$1 minutes=$4 wm=$5 seed=$6
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$1" "$2" "$3"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"
# shellcheck source=tests/chaos/lib.sh
source "$here/lib.sh"
for tool in stress-ng xrestop xmessage "$wm"; do
    command -v "$tool" > /dev/null || abort "no $tool: install the desktop packages (tools/dev chaos does)"
done
case $wm in openbox | mutter) ;; *) abort "no window manager '$wm': openbox or mutter" ;; esac

# A display of the range kept for these runs, the first one free; the server takes it or fails.
n=$(free_display)
start_x xorg Xorg ":$n" -config "$here/../desktop/xorg-dummy.conf" -logfile "$tmp/xorg.log" -noreset -nolisten tcp ||
    abort "no X server on :$n"
modes=(1920x1080 1280x720 1024x768 1024x768_144)
for mode in "${modes[@]}"; do xrandr --addmode DUMMY1 "$mode"; done
{ xrandr --output DUMMY0 --primary --mode 1920x1080 && xrandr --output DUMMY1 --mode 1024x768 --left-of DUMMY0; } ||
    abort "xrandr could not place the monitors: $(xrandr --listmonitors | tr '\n' ' ')"

# Window managers keep their state under HOME; mutter wants a session bus and a runtime folder.
export HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/runtime
mkdir -p "$HOME"
new_runtime "$XDG_RUNTIME_DIR"
wm_pid=
start_wm() {
    if [ "$wm" = mutter ]; then
        [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || start_bus "$XDG_RUNTIME_DIR" || abort "no session bus"
        background "wm-$SECONDS" mutter --x11 --replace
    else
        background "wm-$SECONDS" openbox --sm-disable --replace
    fi
    wm_pid=$!
}
# Polled: until the new one announces itself, the root window may name the killed one's window, which
# xtool cannot read.
wm_up() { "$xtool" wm 1000 > /dev/null 2>&1; }
start_wm
poll 15 wm_up || abort "$wm did not start"
sleep 1

# The primary's geometry as X Y W H and the outputs' names.
primary() { xrandr --listmonitors | awk '/\*/ { split($3, g, "[x/+]"); print g[5], g[6], g[1], g[3] }'; }
primary_output() { xrandr --listmonitors | awk '/\*/ { print $NF }'; }
other_output() { if [ "$(primary_output)" = DUMMY0 ]; then echo DUMMY1; else echo DUMMY0; fi; }
other_on=1

read -r px py pw ph < <(primary)
xdotool mousemove $((px + pw / 2)) $((py + ph / 2))
record=$tmp/record.script
"$record_prog" "$record" > "$tmp/out" 2> "$tmp/err" &
prog_pid=$!
win=$(wait_window) || abort "$(no_window)"

# --- Checkpoints ---------------------------------------------------------------------------------
covers=()
iconified=0
# Covers go, an iconified window comes back, no button is held.
end_transients() {
    local pid
    for pid in ${covers[@]+"${covers[@]}"}; do stop_helper "$pid"; done
    covers=()
    if [ "$iconified" = 1 ]; then
        xdotool windowmap "$win" windowactivate "$win" 2> /dev/null
        iconified=0
    fi
    xdotool mouseup 1 2> /dev/null
}

# The primary monitor, the window as the server has it, and the layout for a failure.
area() { primary; }
window_placed() { [ "$("$xtool" geometry "$win")" = "$px $py $pw $ph" ]; }
shoot() { shot "$1" "$px" "$py" "$pw" "$ph"; }
# With the window's own pixels against the replay: under a compositing manager, whether the program
# or the compositor left the screen behind.
where_is() {
    echo "window at $("$xtool" geometry "$win") ($(xrandr --listmonitors | tail -n +2 | tr -s ' \n' ' ')), its own\
 pixels $("$xtool" wshot "$tmp/window.png" "$win" && differing "$tmp/window.png" "$tmp/replayed.png") from the replay"
}
# The window, restored, to the front before a checkpoint's pointer moves.
to_front() { xdotool windowactivate "$win" 2> /dev/null; }

# --- Events --------------------------------------------------------------------------------------
ev_mode() {
    local out current
    out=$(primary_output)
    current=$(xrandr | awk -v o="$out" '$1 == o { on = 1; next } /^[^ ]/ { on = 0 } on && /\*/ { print $1 }')
    rand ${#modes[@]}
    [ "${modes[rnd]}" = "$current" ] && rand ${#modes[@]}
    xrandr --output "$out" --mode "${modes[rnd]}"
    [ "$other_on" = 1 ] && xrandr --output "$(other_output)" --left-of "$out"
    happened "mode ${modes[rnd]}"
}
ev_primary() {
    local other
    [ "$other_on" = 1 ] || return 1
    other=$(other_output)
    xrandr --output "$other" --primary
    happened "primary swapped"
}
ev_other() {
    local other
    other=$(other_output)
    if [ "$other_on" = 1 ]; then
        xrandr --output "$other" --off
        other_on=0
        happened "other monitor off"
    else
        xrandr --output "$other" --mode 1024x768 --left-of "$(primary_output)"
        other_on=1
        happened "other monitor on"
    fi
}
# A new window manager holds the manager's selection: the root's check property will not do after a
# replacement, since the one leaving may remove it after its successor has set it. The owner is
# compared only with a replaced one's, still connected: a new client in a killed one's place may be
# given the same window ids.
new_owner() { local owner; owner=$("$xtool" owner WM_S0) && [ "$owner" != "$1" ]; }
ev_wm() {
    local before=none
    rand 2
    if [ "$rnd" = 0 ]; then
        stop_helper "$wm_pid" KILL
        happened "wm killed and restarted"
    else
        before=$("$xtool" owner WM_S0)
        happened "wm replaced"
    fi
    # --replace takes over from a running one.
    start_wm
    poll 15 new_owner "$before" || fail "$wm did not come back"
}
ev_cover() {
    read -r px py pw ph < <(primary)
    rand 2
    if [ "$rnd" = 0 ]; then
        background "cover-$SECONDS" "$xtool" host "$pw" "$ph" "$px" "$py"
        happened "covered wholly"
    else
        background "cover-$SECONDS" xmessage -geometry "$((pw / 3))x$((ph / 3))+$((px + pw / 4))+$((py + ph / 4))" chaos
        happened "covered partly"
    fi
    covers+=("$!")
}
ev_iconify() {
    xdotool windowminimize "$win" 2> /dev/null
    iconified=1
    happened "iconified"
}
ev_keys() {
    xdotool windowactivate "$win" 2> /dev/null
    press_keys
}
# Each a weight: how often it comes against the others.
events=(mode mode mode primary other wm cover cover iconify keys keys drag drag flood rest rest cpu memory)

# --- The run -------------------------------------------------------------------------------------
chaos_start "$seed" "$minutes"
# Warm-up: the picture turns, a family goes and comes back, the primary changes mode and back, so
# that the code of each has run once; what is counted from here on is what would grow.
read -r px py pw ph < <(primary)
xdotool mousemove $((px + pw / 3)) $((py + ph / 3))
sleep 1
xdotool windowactivate "$win" key 2 key 2 2> /dev/null
for mode in 1280x720 1920x1080; do
    xrandr --output DUMMY0 --mode "$mode" && xrandr --output DUMMY1 --left-of DUMMY0
    sleep 1
done
checkpoint warm-up
resources_start=$(resources "$prog_pid")
chaos_events

# --- The end: the layout of the start, a last checkpoint, resources, Esc -----------------------
end_transients
[ "$other_on" = 1 ] || ev_other
[ "$(primary_output)" = DUMMY0 ] || ev_primary
xrandr --output DUMMY0 --mode 1920x1080 && xrandr --output DUMMY1 --left-of DUMMY0
chaos_end "$win"
finish
