#!/usr/bin/env bash
# The screen saver, quorvelantis.scr, under wine inside Xvfb without a window manager: /s over the
# screen, topmost, its picture a frame of the saver's script, ended by a key, a click and a 10-pixel
# move but not by a 1-pixel one, status 0; /p in a parent window that another program made at
# 152 x 112 (the preview a child of it at its client size, ending within a second of the parent's
# end) and, through the test build, the preview's picture at that size; /c, /c:HWND and no argument
# give the box saying there is nothing to set, /a ends at once, anything else is a box and status 2;
# quorvelantis.exe given /s is the plain program.
#   saver.sh WINE_SH WINE_ROOT SCR EXE PROBE WINTOOL LINUX_REPLAY XTOOL FIND_FRAME
set -u
scr=$3 exe=$4 probe=$5 wintool=$6 find_frame=$9
here=$(dirname "$0")
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$scr" "$7" "$8"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"
# shellcheck source=tests/windows/lib_wine.sh
source "$here/lib_wine.sh" "$1" "$2"

W=1024 H=768 CX=512 CY=384
start_x xvfb Xvfb -screen 0 "${W}x${H}x24" -nolisten tcp -noreset || abort "no X server"
windows --start || abort "wine did not start on $DISPLAY"

# The saver's input for up to FRAMES frames at W x H, and the frame of it a screenshot shows.
#   saver_frame PNG W H FRAMES
saver_frame() {
    "$replay" --saver-script "$4" "$2" "$3" > "$tmp/saver.script" && "$find_frame" "$tmp/saver.script" "$1"
}

# Starts the saver with the pointer resting off the centre.
start_saver() {
    xdotool mousemove $((CX + 40)) $((CY + 30))
    run_windows "$scr" /s
}

# A screenshot NAME that is a frame of the saver's script at W x H (1200 frames at the most) in
# the part X Y W H of the screen, or the whole of it; prints the frame.  shown NAME W H [X Y]
shown() { shot "$tmp/$1.png" ${4:+"$4" "$5" "$2" "$3"} && saver_frame "$tmp/$1.png" "$2" "$3" 1200; }

# --- /s: over the screen, topmost, turning by itself -------------------------------------------
start_saver
if win=$(wait_window); then
    expect "the saver's window is not the whole screen: $("$xtool" geometry "$win")" \
        test "$("$xtool" geometry "$win")" = "0 0 $W $H"
    windows "$wintool" window 5000 > "$tmp/window" 2>&1
    for line in "rect 0 0 $W $H" "popup 1" "topmost 1"; do
        expect "Windows does not see '$line' of the saver's window: $(tr '\n' ',' < "$tmp/window")" grep -qx "$line" "$tmp/window"
    done
    # Exact: each screenshot is a frame of the saver's script, and a later one a later frame.
    if poll 5 shown saver-a "$W" "$H" > /dev/null; then
        first=$(shown saver-a "$W" "$H")
        sleep 0.5
        if k=$(shown saver-b "$W" "$H") && [ "$k" -gt "${first:-0}" ]; then pass; else
            fail "half a second later the saver showed ${k:-no frame of its script} after frame ${first:-?}"
        fi
    else
        fail "the saver's picture is no frame of the saver's script at ${W}x$H in 1200 frames"
    fi
    # A jitter of a pixel leaves it; ten pixels end it.
    xdotool mousemove_relative 1 0
    sleep 0.5
    expect "a 1-pixel move ended the saver: $(cat "$tmp/err")" kill -0 "$prog_pid"
    xdotool mousemove_relative -- 9 -3
    wait_exit 2
    status=$?
    expect "a 10-pixel move: status $status within two seconds" test "$status" = 0
else
    fail "/s: $(no_window)"
fi
stop_program

# --- quorvelantis.exe given /s: the program as it always was -------------------------------------
# Before any click: wine keeps the buttons' state for all its programs and hears a release only in a
# window of its own, so a click that ends the saver, which is gone before the release comes, can
# leave the button held for the next program (its picture then zoomed as by a drag).
xdotool mousemove $CX $CY
run_windows "$exe" /s
if wait_window > /dev/null; then
    windows "$wintool" window 5000 > "$tmp/window" 2>&1
    expect "quorvelantis.exe /s is not the maximised window: $(tr '\n' ',' < "$tmp/window")" \
        grep -qx "maximised 1" "$tmp/window"
    first_frame "$W" "$H" "$tmp/first.png"
    if poll 3 shows "$tmp/first.png" "$tmp/exe.png" shot; then pass; else
        fail "quorvelantis.exe /s does not show the still start-up picture: $(differing "$tmp/exe.png" "$tmp/first.png") pixels differ"
    fi
    xdotool key Escape
    wait_exit 3
    status=$?
    expect "quorvelantis.exe /s: Esc gave status $status" test "$status" = 0
else
    fail "quorvelantis.exe /s: $(no_window)"
fi

# --- A key and a click end it too ----------------------------------------------------------------
for how in "key a" "click 1"; do
    start_saver
    if wait_window > /dev/null; then
        sleep 0.3
        # shellcheck disable=SC2086 # a command and its argument
        xdotool $how
        wait_exit 2
        status=$?
        expect "/s, then $how: status $status within two seconds" test "$status" = 0
    else
        fail "/s for $how: $(no_window)"
    fi
    stop_program
done

# --- /p in another program's window: a child at its client size, gone with it -------------------
background parent windows "$wintool" parent 152 112 3000
parent_pid=$!
if poll 10 test -s "$tmp/parent.log"; then
    handle=$(head -n 1 "$tmp/parent.log" | tr -d '\r')
    run_windows "$scr" /p "$handle"
    stop_helper "$parent_pid" 0
    tr -d '\r' < "$tmp/parent.log" > "$tmp/children"
    expect "the preview is not one child of class Quorvelantis at 152x112: $(tr '\n' ',' < "$tmp/children")" \
        test "$(grep -c '^child' "$tmp/children")" = 1 -a "$(grep '^child' "$tmp/children")" = "child Quorvelantis 152 112"
    wait_exit 1
    status=$?
    expect "the preview ran on a second after its parent was destroyed (status $status)" test "$status" = 0
else
    fail "wintool made no parent window: $(cat "$tmp/parent.log")"
fi
stop_program

# --- The preview's picture, where wine shows it: a parent in the same process --------------------
run_windows "$probe" preview 152 112 4000
if poll 5 shown preview 152 112 0 0 > /dev/null; then pass; else
    fail "the preview's picture is no frame of the saver's script at 152x112 in 1200 frames"
fi
wait_exit 5
status=$?
expect "the preview in its own process's parent: status $status once the parent went" test "$status" = 0

# --- Settings, the password request, the wrong words -----------------------------------------------
for words in "" "/c" "-C"; do
    # shellcheck disable=SC2086 # no words, or one
    run_windows "$scr" $words
    answer=$(windows "$wintool" msgbox 10000 2>&1)
    wait_exit 5
    status=$?
    expect "'$words' gave the box '$answer' and status $status" \
        test "$status" = 0 -a "${answer#Quorvelantis has nothing to set}" != "$answer"
done
background owner windows "$wintool" parent 200 150 4000
if poll 10 test -s "$tmp/owner.log"; then
    handle=$(head -n 1 "$tmp/owner.log" | tr -d '\r')
    run_windows "$scr" "/c:$handle"
    owner=$(windows "$wintool" owner 10000 2>&1)
    wait_exit 5
    status=$?
    expect "/c:$handle: the box's owner is '$owner', status $status" test "$owner" = "$handle" -a "$status" = 0
fi
run_windows "$scr" /a
wait_exit 3
status=$?
expect "/a: status $status within three seconds" test "$status" = 0
for words in "/x|unrecognized argument '/x'" "/p 999999|no window 999999 to show the preview in"; do
    IFS='|' read -r given message <<< "$words"
    # shellcheck disable=SC2086 # a switch and its handle
    run_windows "$scr" $given
    answer=$(windows "$wintool" msgbox 10000 2>&1)
    wait_exit 5
    status=$?
    expect "$given: the box '$answer' and status $status" test "$status" = 2 -a "${answer#"$message"}" != "$answer"
done

finish
