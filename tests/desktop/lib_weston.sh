# weston on its X11 backend inside the test's Xvfb (1280 x 1024 at least), for the scripts that run
# the program on weston or on its Xwayland. Source after lib.sh, with socket set to the Wayland
# socket's name.

export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# Debian's weston package puts the screenshot client in /usr/bin; weston lets any client take
# screenshots only with --debug.
screenshooter=$(command -v weston-screenshooter) || abort "no weston-screenshooter (package weston)"
mkdir "$tmp/shooter"

# The whole output, in its pixels, as weston composes it.  wl_shot OUT.png
wl_shot() {
    rm -f "$tmp"/shooter/*.png
    (cd "$tmp/shooter" && WAYLAND_DISPLAY=$socket "$screenshooter" > /dev/null 2>&1) || return 1
    mv "$tmp"/shooter/*.png "$1" 2> /dev/null
}

# Width and height of a PNG, from its header.
file_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'; }

# Starts weston with one output of W x H logical pixels at SCALE, with weston's further OPTIONs; sets
# OW and OH to the output's size in pixels, and leaves weston's cursor at the output's centre.
#   start_weston W H SCALE [OPTION...]
start_weston() {
    local w=$1 h=$2 scale=$3
    shift 3
    background weston weston --backend=x11-backend.so --use-pixman --debug --socket="$socket" \
        --width="$w" --height="$h" --scale="$scale" "$@"
    weston_pid=${helper_pids[-1]}
    # Up once it answers a screenshot (the shell and its background are loaded by then).
    poll 10 wl_shot "$tmp/weston.png" || { fail "weston did not start: $(tail -n 3 "$tmp/weston.log" | tr '\n' ' ')"; return 1; }
    read -r OW OH < <(file_size "$tmp/weston.png")
    # Weston's window is at the origin of the X screen; its cursor goes where the X pointer moves
    # after weston has started, but only once the pointer has entered its window: a window mapped
    # under a resting pointer hears of no crossing, so the pointer leaves it (below and to the right
    # of it, on the larger X screen) and comes back.
    xdotool mousemove 1279 1023
    sleep 0.2
    xdotool mousemove $((OW / 2 + 5)) $((OH / 2 + 5)) mousemove $((OW / 2)) $((OH / 2))
}

stop_weston() {
    stop_program
    kill "$weston_pid" 2> /dev/null && wait "$weston_pid" 2> /dev/null
}
