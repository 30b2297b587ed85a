#!/usr/bin/env bash
# The program as an xscreensaver display mode. Debian's xscreensaver on Xvfb, run as nobody (it
# launches no display mode as root), told to run the program: -activate shows the self-turning
# picture, a frame of the saver's script at the screen's size; -deactivate ends it within a second,
# quietly, leaving no process behind. -window-id (either dash) into a plain 320 x 200 window that
# another program made: the picture at that size, following it to 400 x 300, ended by SIGTERM or by
# the window's end; -root on a bare server draws on the root window. On Xorg's dummy driver with two
# monitors xscreensaver runs the program once a monitor, each picture composed for its monitor.
#   xscreensaver.sh QUORVELANTIS REPLAY XTOOL FIND_FRAME
set -u
here=$(cd "$(dirname "$0")" && pwd)
find_frame=$4
# shellcheck source=tests/lib/program.sh
source "$here/../lib/program.sh" "$1" "$2" "$3"
# shellcheck source=tests/lib/displays.sh
source "$here/../lib/displays.sh"

for tool in xscreensaver xscreensaver-command setpriv; do
    command -v "$tool" > /dev/null || abort "no $tool (packages xscreensaver, util-linux)"
done

# The saver's input for up to FRAMES frames at W x H, and the frame of it a screenshot shows.
#   saver_frame PNG W H FRAMES
saver_frame() {
    "$replay" --saver-script "$4" "$2" "$3" > "$tmp/saver.script" && "$find_frame" "$tmp/saver.script" "$1"
}

# xscreensaver's home, and the program where nobody can run it: xscreensaver launches no display
# mode as root, so when the tests run as root it runs as nobody.
chmod 711 "$tmp"
home=$tmp/home
mkdir -p "$home" "$tmp/bin"
cp "$prog" "$tmp/bin/quorvelantis"
chmod 755 "$tmp/bin" "$tmp/bin/quorvelantis"
mapfile -d '' -t as < <(unprivileged)
[ ${#as[@]} -eq 0 ] || chown nobody:nogroup "$home"
# Its settings: our program alone, at once when asked, no fading, no lock, no splash.
cat > "$home/.xscreensaver" << EOF
timeout:	0:30:00
cycle:		0:00:00
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
mode:		one
selected:	0
programs:	$tmp/bin/quorvelantis --root	\n
EOF
chmod 644 "$home/.xscreensaver"
as_user() { ${as[@]+"${as[@]}"} env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$home" "$@"; }
answers() { as_user xscreensaver-command -version > /dev/null 2>&1; }

# Starts xscreensaver on the display and waits until it answers.
start_xscreensaver() {
    background xscreensaver ${as[@]+"${as[@]}"} env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$home" \
        xscreensaver -no-splash -verbose
    xss_pid=$!
    poll 10 answers || abort "xscreensaver did not start: $(tail -n 3 "$tmp/xscreensaver.log" | tr '\n' ' ')"
}

# The display modes xscreensaver runs now: the children of its xscreensaver-gfx, zombies left out.
hacks() {
    local gfx
    for gfx in $(ps -o pid= --ppid "$xss_pid"); do
        ps -o pid=,stat=,args= --ppid "$gfx" | awk '$2 !~ /^Z/ && $3 ~ /quorvelantis$/ { print $1 }'
    done
}
# Whether a process has ended: gone, or a zombie nobody has reaped yet.
ended() { ! ps -o stat= -p "$1" | grep -qv '^Z'; }

# --- xscreensaver on Xvfb: -activate shows the picture, -deactivate ends it ---------------------
W=1024 H=768
start_x xvfb Xvfb -screen 0 ${W}x${H}x24 -nolisten tcp -noreset || abort "no X server"
start_xscreensaver
as_user xscreensaver-command -activate > /dev/null
one_hack() { [ "$(hacks | wc -l)" = 1 ]; }
shown() { shot "$tmp/$1.png" "${@:4}" && saver_frame "$tmp/$1.png" "$2" "$3" 1500 > /dev/null; }
if poll 5 one_hack; then
    hack=$(hacks)
    if poll 10 shown activated $W $H; then pass; else
        fail "with xscreensaver active the screen is no frame of the saver's script at ${W}x$H in 1500 frames"
    fi
    expect "the display mode started processes of its own: $(ps -o pid=,args= --ppid "$hack" | tr '\n' ' ')" \
        test -z "$(ps -o pid= --ppid "$hack")"
    as_user xscreensaver-command -deactivate > /dev/null
    expect "the display mode ran on a second after -deactivate" poll 1 ended "$hack"
    expect "a display mode still runs after -deactivate: $(hacks | tr '\n' ' ')" test -z "$(hacks)"
    expect "the display mode said something: $(grep -i quorvelantis: "$tmp/xscreensaver.log")" \
        bash -c "! grep -qi 'quorvelantis:' '$tmp/xscreensaver.log'"
else
    fail "xscreensaver runs $(hacks | wc -l) display modes after -activate: $(tail -n 5 "$tmp/xscreensaver.log" | tr '\n' ' ')"
fi

# --- -window-id into another program's window, which it follows -------------------------------
for option in -window-id --window-id; do
    rm -f "$tmp/host.log"
    background host "$xtool" host 320 200 100 50
    host_pid=$!
    poll 5 test -s "$tmp/host.log" || abort "xtool made no window: $(cat "$tmp/host.log")"
    host=$(cat "$tmp/host.log")
    "$prog" "$option" "$host" > "$tmp/out" 2> "$tmp/err" &
    prog_pid=$!
    if poll 5 shown host 320 200 100 50 320 200; then pass; else
        fail "$option: the window shows no frame of the saver's script at 320x200"
    fi
    if [ "$option" = -window-id ]; then
        # Another size: the picture is composed for it, the turning carried on.
        xdotool windowsize "$host" 400 300
        if poll 5 shown host 400 300 100 50 400 300; then pass; else
            fail "resized to 400x300 the window shows no frame of the saver's script at that size"
        fi
        kill -TERM "$prog_pid"
        wait_exit 1
        status=$?
        expect "$option: SIGTERM gave status $status within a second" test "$status" = 0
        stop_helper "$host_pid"
    else
        # The window goes: so does the program.
        stop_helper "$host_pid"
        wait_exit 1
        status=$?
        expect "$option: the program ran on a second after its window was destroyed (status $status)" test "$status" = 0
    fi
    expect "$option: the program said '$(cat "$tmp/err")'" test ! -s "$tmp/err" -a ! -s "$tmp/out"
    stop_program
done

# A window that is not there: one line saying so, status 1.
"$prog" --window-id 0x1fffffff > "$tmp/out" 2> "$tmp/err"
status=$?
expect "--window-id of no window: status $status, '$(cat "$tmp/err")'" \
    test "$status" = 1 -a "$(cat "$tmp/err")" = "Quorvelantis: no window 0x1fffffff to draw in on the display"

# --- -root without xscreensaver draws on the root window itself -------------------------------
as_user xscreensaver-command -exit > /dev/null 2>&1
stop_helper "$xss_pid"
"$prog" -root > "$tmp/out" 2> "$tmp/err" &
prog_pid=$!
if poll 5 shown root $W $H; then pass; else fail "-root: the root window shows no frame of the saver's script at ${W}x$H"; fi
kill -TERM "$prog_pid"
wait_exit 1
status=$?
expect "-root: SIGTERM gave status $status" test "$status" = 0

# --- Two monitors on Xorg's dummy driver: a program and a picture for each --------------------
start_x xorg Xorg -config "$here/xorg-dummy.conf" -logfile "$tmp/xorg.log" -noreset -nolisten tcp || abort "no Xorg"
if ! { xrandr --output DUMMY0 --primary --mode 1920x1080 &&
    xrandr --addmode DUMMY1 1024x768 &&
    xrandr --output DUMMY1 --mode 1024x768 --left-of DUMMY0; }; then
    abort "xrandr could not place the monitors: $(xrandr --listmonitors | tr '\n' ' ')"
fi
start_xscreensaver
as_user xscreensaver-command -activate > /dev/null
two_hacks() { [ "$(hacks | wc -l)" = 2 ]; }
if poll 5 two_hacks; then
    for monitor in "0 0 1024 768" "1024 0 1920 1080"; do
        read -r x y w h <<< "$monitor"
        if poll 10 shown "monitor-$w" "$w" "$h" "$x" "$y" "$w" "$h"; then pass; else
            fail "the monitor at $x,$y shows no frame of the saver's script at ${w}x$h"
        fi
    done
    as_user xscreensaver-command -deactivate > /dev/null
    none_left() { [ -z "$(hacks)" ]; }
    expect "display modes still run after -deactivate: $(hacks | tr '\n' ' ')" poll 1 none_left
else
    fail "two monitors: xscreensaver runs $(hacks | wc -l) display modes: $(tail -n 5 "$tmp/xscreensaver.log" | tr '\n' ' ')"
fi

finish
