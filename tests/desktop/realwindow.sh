#!/usr/bin/env bash
# The real program in a real X window under Xvfb, driven with xdotool and read back by screenshots.
# Screenshots are compared pixel for pixel with frames the replay tool draws for the same input.
#   realwindow.sh QUORVELANTIS REPLAY XTOOL GOLDEN_DIR
set -u
golden=$4
W=1024 H=768 CX=512 CY=384
here=$(dirname "$0")
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$1" "$2" "$3"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"

start_x xvfb Xvfb -screen 0 ${W}x${H}x24 -nolisten tcp -noreset || abort "no X server"
xvfb_pid=$!
# SDL marks a borderless window only where a window manager made the hint's atom.
"$xtool" intern _MOTIF_WM_HINTS

# The equator's call from a trace is a circle or an arc whose box is centred left of the centre.
#   left_of_centre KIND X1 X2
left_of_centre() { { [ "$1" = ellipse ] || [ "$1" = arc ]; } && [ $((($2 + $3) / 2)) -lt $CX ]; }

# Starts the program with the pointer at the centre and waits for its window; win holds its id.
start_program() {
    xdotool mousemove $CX $CY
    launch
    win=$(wait_window) || { no_window; return 1; }
    sleep 0.3
}

# --- The window, its first picture, and standing still -------------------------------------
start_program
expect "geometry is not the whole screen: $("$xtool" geometry "$win")" test "$("$xtool" geometry "$win")" = "0 0 $W $H"
"$xtool" props "$win" > "$tmp/props"
expect "no 32x32 icon: $(cat "$tmp/props")" grep -qx 'icon 32x32' "$tmp/props"
expect "window has decorations: $(cat "$tmp/props")" grep -qx 'decorations 0' "$tmp/props"
shot "$tmp/a.png"
expect "start-up screenshot differs from the golden frame in $("$xtool" diff "$tmp/a.png" "$golden/startup.png") pixels" \
    same "$tmp/a.png" "$golden/startup.png"
sleep 0.2
shot "$tmp/b.png"
expect "picture moved with the pointer at the centre" same "$tmp/a.png" "$tmp/b.png"

# --- Turning: the pointer 100 pixels right of the centre ------------------------------------
xdotool mousemove $((CX + 100)) $CY
sleep 0.3
shot "$tmp/c.png"
sleep 0.1
shot "$tmp/d.png"
expect "picture stood still with the pointer off the centre" test "$("$xtool" diff "$tmp/c.png" "$tmp/d.png")" != 0
# The screenshot is exactly one of the frames the replay tool draws after the same move, and in
# that frame the equator's image has moved left of the centre.
if k=$(find_frame $W $H "move $((CX + 100)) $CY\n" "" 600 "$tmp/d.png"); then
    pass
    echo "the turning window shows frame $k after the move"
    printf 'screen %d %d\nmove %d %d\ntick %d\n' $W $H $((CX + 100)) $CY "$k" | "$replay" --trace > "$tmp/trace"
    # The equator is circle 10 of the orange family: the 11th call after its pen.
    eq=$(awk '/^pen 000077FF/{n=0; on=1; next} /^pen/{on=0} on && /^(ellipse|arc|polybezier)/{n++; if (n==11) print}' "$tmp/trace")
    read -r kind x1 _ x2 _ <<< "$eq"
    expect "equator is not a circle or arc left of the centre: '$eq' after $k frames" \
        left_of_centre "$kind" "$x1" "$x2"
else
    fail "the turning window matches no frame the replay tool draws"
fi

# --- Pixels lost while it turns are whole again once it rests -------------------------------
# A compositing manager may lose some of what was sent (mutter once kept a piece of an earlier frame
# over a still picture). Here the window's top-left corner, mostly empty, is spoilt behind the
# program's back while the picture turns: with the pointer back on the centre the picture comes to
# rest and is sent whole once, and nothing spoilt is left.
"$xtool" spoil "$win" 0 0 96 96 FF00FF
xdotool mousemove $CX $CY
spoilt_gone() { shot "$tmp/rested.png" && [ "$("$xtool" count "$tmp/rested.png" FF00FF)" = 0 ]; }
if poll 3 spoilt_gone; then pass; else
    fail "at rest, $("$xtool" count "$tmp/rested.png" FF00FF) pixels spoilt while the picture turned are left"
fi

# --- Keys: families shown and hidden ------------------------------------------------------
xdotool mousemove $CX $CY
sleep 0.3
shot "$tmp/e.png"
orange=$("$xtool" count "$tmp/e.png" FF7700)
expect "no orange pixels to begin with" test "$orange" -gt 0
xdotool key 3
sleep 0.2
shot "$tmp/f.png"
expect "key 3 left $("$xtool" count "$tmp/f.png" FF7700) orange pixels" test "$("$xtool" count "$tmp/f.png" FF7700)" = 0
xdotool key 3
sleep 0.2
shot "$tmp/g.png"
expect "second key 3 did not bring the orange family back" same "$tmp/e.png" "$tmp/g.png"
xdotool key 1
sleep 0.2
shot "$tmp/h.png"
expect "key 1 left white pixels" test "$("$xtool" count "$tmp/h.png" FFFFFF)" = 0
expect "key 1 changed the orange circles" test "$("$xtool" count "$tmp/h.png" FF7700)" = "$orange"
xdotool key KP_1
sleep 0.2
shot "$tmp/i.png"
expect "keypad 1 changed the picture" same "$tmp/h.png" "$tmp/i.png"

# --- Esc ends the program with status 0, with Shift held or not --------------------------------
xdotool key Escape
wait_exit 1
status=$?
expect "Esc: status $status within a second: $(cat "$tmp/err")" test "$status" = 0

# Shift+Esc too: the key map must pass Esc through with a modifier held (it reaches the form as key
# 27 with the shift state beside it), which only the real window's keyboard path can get wrong.
start_program
xdotool key shift+Escape
wait_exit 1
status=$?
expect "Shift+Esc: status $status within a second: $(cat "$tmp/err")" test "$status" = 0
stop_program

# --- Zoom by dragging to the top and bottom rows ------------------------------------------
# The drag and the return to the centre arrive together, so usually no frame turns in between;
# a frame that sneaks in shows as k > 0 and the drag is tried again.
drag_to() {
    local row=$1 box=$2 k
    for _ in 1 2 3; do
        start_program || return 1
        xdotool mousedown 1 mousemove $CX "$row" mouseup 1 mousemove $CX $CY
        sleep 0.3
        shot "$tmp/z.png"
        stop_program
        k=$(find_frame $W $H "drag $CX $row\n" "move $CX $CY\ntick 1\n" 8 "$tmp/z.png") || continue
        [ "$k" = 0 ] || continue
        printf 'screen %d %d\ndrag %d %d\nmove %d %d\ntick 1\n' $W $H $CX "$row" $CX $CY | "$replay" --trace > "$tmp/trace"
        grep -qx "ellipse $box" "$tmp/trace"
        return
    done
    return 1
}
# scale 10: the equator a circle of radius 20 about the centre; scale 409: radius 818.
expect "drag to the top row did not shrink the equator to radius 20" drag_to 0 "492 364 532 404"
expect "drag to the bottom row did not enlarge the equator to radius 818" drag_to $((H - 1)) "-306 -434 1330 1202"

# --- Endings -------------------------------------------------------------------------------
start_program
"$xtool" close "$win"
wait_exit 1
status=$?
expect "window-manager close: status $status within a second" test "$status" = 0

for sig in INT TERM; do
    start_program
    kill -s $sig "$prog_pid"
    wait_exit 1
    status=$?
    expect "SIG$sig: status $status within a second" test "$status" = 0
done

# No display at all, or one that cannot be reached: one line, a failure, within a second.
for display in "" ":987"; do
    start=$(date +%s%N)
    DISPLAY=$display WAYLAND_DISPLAY='' timeout 5 "$prog" > "$tmp/out" 2> "$tmp/err"
    status=$?
    ms=$((($(date +%s%N) - start) / 1000000))
    expect "display '$display': status $status" test "$status" -ne 0 -a "$status" -ne 124
    expect "display '$display': took $ms ms" test "$ms" -lt 1000
    expect "display '$display': expected one line, got: $(cat "$tmp/err")" test "$(wc -l < "$tmp/err")" -eq 1
done

# The X server goes away while the program runs.
start_program
stop_helper "$xvfb_pid" KILL
wait_exit 1
status=$?
expect "display lost: status $status within a second" test "$status" != 124 -a "$status" != 0 -a "$status" -lt 128
expect "display lost: expected one line, got: $(cat "$tmp/err")" test "$(wc -l < "$tmp/err")" -eq 1

finish
