#!/usr/bin/env bash
# A long run of the Windows program, recorded, under wine on Xorg with the dummy driver and no window
# manager, with a random event every 1 to 5 s: the monitor's mode (144 Hz among them), windows of
# Windows and of X covering the program wholly and partly, the program minimised and restored, keys
# 1-5, zoom drags, pointer floods, the pointer resting at the centre and elsewhere, and bursts of load
# on every core and of memory. Every few events a checkpoint: with the pointer at the centre, the
# monitor shows exactly what the Linux replay tool draws from the record so far. At the end the axes
# equal the replay's, the program's resources have not grown since the warm-up, and nothing it
# started outlives it. One monitor: wine 8 reports only one of the dummy driver's two.
#   wine.sh WINE_SH WINE_ROOT RECORD_EXE LINUX_REPLAY XTOOL WINTOOL MINUTES SEED
set -u
here=$(dirname "$0")
record_exe=$3 wintool=$6 minutes=$7 seed=$8
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$record_exe" "$4" "$5"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"
# shellcheck source=tests/chaos/lib.sh
source "$here/lib.sh"
# shellcheck source=tests/windows/lib_wine.sh
source "$here/../windows/lib_wine.sh" "$1" "$2"
for tool in stress-ng xrestop xmessage; do
    command -v "$tool" > /dev/null || abort "no $tool: install the desktop packages (tools/dev chaos does)"
done

n=$(free_display)
start_x xorg Xorg ":$n" -config "$here/../desktop/xorg-dummy.conf" -logfile "$tmp/xorg.log" -noreset -nolisten tcp ||
    abort "no X server on :$n"
modes=(1920x1080 1280x720 1024x768 1024x768_144)
{ xrandr --output DUMMY1 --off && xrandr --output DUMMY0 --primary --mode 1920x1080; } ||
    abort "xrandr could not set the monitor: $(xrandr --listmonitors | tr '\n' ' ')"
# A wineserver keeps the screen of the display it started on.
windows --stop
windows --start || abort "wine did not start on $DISPLAY"

# The monitor's size as W H.
size() { xrandr --listmonitors | awk '/\*/ { split($3, g, "[x/+]"); print g[1], g[3] }'; }
# The whole monitor, which is the primary.
area() { echo 0 0 "$(size)"; }

read -r px py pw ph < <(area)
xdotool mousemove $((pw / 2)) $((ph / 2))
record=$tmp/record.script
# Z: is the prefix's drive for the whole file system.
run_windows "$record_exe" "Z:${record//\//\\}"
win=$(wait_window) || abort "$(no_window)"

# --- Checkpoints ---------------------------------------------------------------------------------
covers=() minimizers=()
# Covers go; a minimised window is restored by its wintool, which is waited for, not stopped.
end_transients() {
    local pid
    for pid in ${covers[@]+"${covers[@]}"}; do stop_helper "$pid"; done
    for pid in ${minimizers[@]+"${minimizers[@]}"}; do stop_helper "$pid" 0; done
    covers=() minimizers=()
    xdotool mouseup 1 2> /dev/null
}

window_placed() { [ "$("$xtool" geometry "$win")" = "0 0 $pw $ph" ]; }
shoot() { shot "$1" 0 0 "$pw" "$ph"; }
where_is() { echo "window at $("$xtool" geometry "$win")"; }

# --- Events --------------------------------------------------------------------------------------
ev_mode() {
    local current
    current=$(xrandr | awk '$1 == "DUMMY0" { on = 1; next } /^[^ ]/ { on = 0 } on && /\*/ { print $1 }')
    rand ${#modes[@]}
    [ "${modes[rnd]}" = "$current" ] && rand ${#modes[@]}
    xrandr --output DUMMY0 --mode "${modes[rnd]}"
    happened "mode ${modes[rnd]}"
}
# A window of Windows over the whole monitor, or an X window over a part of it.
ev_cover() {
    read -r px py pw ph < <(area)
    rand 2
    if [ "$rnd" = 0 ]; then
        background "cover-$SECONDS" bash "$wine_sh" "$wine_root" "$wintool" cover 4000
        happened "covered wholly"
    else
        background "cover-$SECONDS" xmessage -geometry "$((pw / 3))x$((ph / 3))+$((pw / 4))+$((ph / 4))" chaos
        happened "covered partly"
    fi
    covers+=("$!")
}
# Minimised by Windows' own call, and restored after 1 to 3 s.
ev_minimize() {
    rand 3
    background "minimize-$SECONDS" bash "$wine_sh" "$wine_root" "$wintool" minimize $((1000 + rnd * 1000))
    minimizers+=("$!")
    happened "minimised"
}
ev_keys() { press_keys; }

# Each a weight: how often it comes against the others.
events=(mode mode mode mode cover cover minimize keys keys drag drag flood rest rest cpu memory)

# --- The run -------------------------------------------------------------------------------------
chaos_start "$seed" "$minutes"
# Warm-up: the picture turns, a family goes and comes back, the monitor changes mode and back.
xdotool mousemove $((pw / 3)) $((ph / 3))
sleep 1
xdotool key 2 key 2
for mode in 1280x720 1920x1080; do
    xrandr --output DUMMY0 --mode "$mode"
    sleep 2
done
checkpoint warm-up
resources_start=$(resources "$prog_pid")
chaos_events

# --- The end: the mode of the start, a last checkpoint, resources, Esc ---------------------------
end_transients
xrandr --output DUMMY0 --mode 1920x1080
# A cover of Windows' that was stopped leaves the keyboard with nobody, and without a window manager
# nothing gives it back; a window restored from a minimise is the active one again.
windows "$wintool" minimize 300
chaos_end
finish
