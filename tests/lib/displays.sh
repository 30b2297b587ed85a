# shellcheck shell=bash
# Display servers and compositors for the program to run on (sourced, by the desktop tests and by
# tools/cpu-usage). Each is a helper of helpers.sh, ended with the script; like '&', each start_
# function leaves the process's id in $! (so nothing after its start may run in the background,
# process substitutions included). One that cannot start says why on standard error and fails.
#   start_x NAME SERVER [ARGS...]   an X server (Xvfb, Xorg) on a display it picks: exports DISPLAY
#   new_runtime DIR                 makes DIR a runtime folder, as XDG_RUNTIME_DIR wants it
#   start_bus RUNTIME               a session bus in RUNTIME: exports DBUS_SESSION_BUS_ADDRESS
#   start_openbox NAME              openbox on DISPLAY, its log $tmp/NAME.log, its state in $HOME
#                                   (made here); back once it has announced itself ($xtool's wm)
# The compositors run on their X11 backends, in a window at the origin of the X screen, which must
# be larger than their output; each leaves the pointer resting on its output's centre pixel.
#   start_weston RUNTIME SOCKET W H SCALE [OPTION...]  weston (pixman) with an output of W x H
#                                   logical pixels at SCALE
#   weston_shot RUNTIME SOCKET OUT.png   weston's whole output in its pixels, as it composes it
#   start_sway RUNTIME W H SCALE XWAYLAND   sway (pixman) with an output of W x H pixels at SCALE,
#                                   black, windows without borders, Xwayland enable or disable; its
#                                   socket is wayland-1; as nobody when run as root (sway refuses
#                                   root)
#   unprivileged                    prints, each word followed by a NUL, the command that runs a
#                                   program as sway's user; empty unless run as root
#   start_kwin RUNTIME SOCKET W H SCALE  KWin with an output of W x H logical pixels at SCALE
#   start_mutter RUNTIME SOCKET W H mutter nested as a Wayland compositor, a W x H output
#   scaled SIZE SCALE               SIZE logical pixels at SCALE in pixels, rounded
#   png_size FILE                   "WIDTH HEIGHT" of a PNG, from its header
# KWin and mutter want a session bus (start_bus) in the same runtime folder.
# shellcheck source=tests/lib/helpers.sh
source "${BASH_SOURCE[0]%/*}/helpers.sh"

# The server writes its display's number to the descriptor it is given once it listens.
start_x() {
    local name=$1 pid end
    shift
    exec 5> "$tmp/$name.display"
    background "$name" "$@" -displayfd 5
    pid=$!
    exec 5>&-
    end=$(($(now_ms) + 15000))
    until [ -s "$tmp/$name.display" ]; do
        if ! kill -0 "$pid" 2> /dev/null || [ "$(now_ms)" -ge "$end" ]; then
            echo "$1 did not start: $(tail -n 3 "$tmp/$name.log" | tr '\n' ' ')" >&2
            return 1
        fi
        sleep 0.05
    done
    DISPLAY=:$(head -n 1 "$tmp/$name.display")
    export DISPLAY
}

new_runtime() {
    rm -rf "$1"
    mkdir -m 0700 "$1"
}

start_bus() {
    local bus=$1/bus
    background bus dbus-daemon --session --nofork --address="unix:path=$bus"
    poll 5 test -S "$bus" || { echo "no session bus: $(tail -n 3 "$tmp/bus.log" | tr '\n' ' ')" >&2; return 1; }
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$bus
}

start_openbox() {
    mkdir -p "$HOME"
    background "$1" openbox --sm-disable
    # Polled: after a kill, the root may still name the old one's window, which xtool cannot read.
    poll 10 "${xtool:?}" wm 1000 > /dev/null 2>&1 ||
        { echo "openbox did not start: $(tail -n 3 "$tmp/$1.log" | tr '\n' ' ')" >&2; return 1; }
}

# A window mapped under a resting pointer hears of no crossing, and compositors follow the X pointer
# only once it has entered their window: the pointer leaves the output (below and right of it, on
# the larger X screen) and comes back to its centre pixel.  enter_output OW OH
enter_output() {
    xdotool mousemove $(($1 + 8)) $(($2 + 8))
    sleep 0.2
    xdotool mousemove $(($1 / 2 + 5)) $(($2 / 2 + 5)) mousemove $(($1 / 2)) $(($2 / 2))
}

scaled() { awk -v size="$1" -v scale="$2" 'BEGIN { printf "%d", size * scale + 0.5 }'; }

png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

# weston lets a client take screenshots only with --debug. Debian puts the client in /usr/bin.
weston_shot() {
    local shooter=$tmp/shooter-$2
    mkdir -p "$shooter"
    rm -f "$shooter"/*.png
    (cd "$shooter" && XDG_RUNTIME_DIR=$1 WAYLAND_DISPLAY=$2 weston-screenshooter > /dev/null 2>&1) || return 1
    mv "$shooter"/*.png "$3" 2> /dev/null
}

start_weston() {
    local runtime=$1 socket=$2 w=$3 h=$4 scale=$5 size
    shift 5
    command -v weston-screenshooter > /dev/null || { echo "no weston-screenshooter (package weston)" >&2; return 1; }
    background weston env XDG_RUNTIME_DIR="$runtime" weston --backend=x11-backend.so --use-pixman --debug \
        --socket="$socket" --width="$w" --height="$h" --scale="$scale" "$@"
    # Up once it answers a screenshot: its shell and background are loaded by then.
    poll 10 weston_shot "$runtime" "$socket" "$tmp/weston-$socket.png" ||
        { echo "weston did not start: $(tail -n 3 "$tmp/weston.log" | tr '\n' ' ')" >&2; return 1; }
    # Not read through a process substitution, which would leave its own id in $!.
    size=$(png_size "$tmp/weston-$socket.png")
    enter_output "${size% *}" "${size#* }"
}

# Where nobody cannot write /dev/shm (a bare chroot binds the host's /dev without its tmpfs), sway
# can make neither keymaps nor buffers and its clients fail at their first window; it then gets a
# /dev/shm of its own, in a mount namespace of its own, leaving the system's alone. The mount is
# made private first, so that it cannot spread to the system's /dev; "/" itself may be no mount
# point in a chroot, so unshare leaves propagation as it is. setpriv runs the program itself, not as
# a child (runuser would stay its parent), so that its id is the program's.
unprivileged() {
    [ "$(id -u)" -eq 0 ] || return 0
    local as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    if ! "${as[@]}" test -w /dev/shm; then
        # shellcheck disable=SC2016 # expanded by the inner shell
        as=(unshare --mount --propagation unchanged sh -c \
            'mount --make-rprivate /dev && mount -t tmpfs -o mode=1777 tmpfs /dev/shm && exec "$@"' sh "${as[@]}")
    fi
    printf '%s\0' "${as[@]}"
}

sway_up() { [ -S "$1/wayland-1" ] && compgen -G "$1/sway-ipc.*.sock" > /dev/null; }

# The runtime folder is also sway's home, and must be reachable by nobody: its parent is opened to
# others for passing through.
start_sway() {
    local runtime=$1 w=$2 h=$3 scale=$4 xwayland=$5 as
    mapfile -d '' -t as < <(unprivileged)
    new_runtime "$runtime"
    printf 'output X11-1 mode %dx%d scale %s bg #000000 solid_color\ndefault_border none\nxwayland %s\n' \
        "$w" "$h" "$scale" "$xwayland" > "$runtime/config"
    chmod 644 "$runtime/config"
    if [ ${#as[@]} -gt 0 ]; then
        chmod o+x "$(dirname "$runtime")"
        chown nobody:nogroup "$runtime"
    fi
    background sway ${as[@]+"${as[@]}"} env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$runtime" \
        XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=x11 WLR_X11_OUTPUTS=1 WLR_RENDERER=pixman sway -c "$runtime/config"
    poll 10 sway_up "$runtime" || { echo "sway did not start: $(tail -n 3 "$tmp/sway.log" | tr '\n' ' ')" >&2; return 1; }
    sleep 1
    # sway's cursor follows the X pointer from the start.
    xdotool mousemove $((w / 2)) $((h / 2))
}

# The installed file carries a file capability, which a container without it refuses to execute: a
# copy carries none. It keeps the name, since KWin loads its own Qt platform plugin only in a
# program called kwin_wayland.
start_kwin() {
    local runtime=$1 socket=$2 w=$3 h=$4 scale=$5 kwin
    kwin=$(command -v kwin_wayland) || { echo "no kwin_wayland (package kwin-wayland)" >&2; return 1; }
    mkdir -p "$tmp/kwin"
    cp "$kwin" "$tmp/kwin/kwin_wayland"
    background kwin env XDG_RUNTIME_DIR="$runtime" "$tmp/kwin/kwin_wayland" --x11-display "$DISPLAY" \
        --socket "$socket" --width "$w" --height "$h" --scale "$scale" \
        --no-lockscreen --no-global-shortcuts --no-kactivities
    poll 10 test -S "$runtime/$socket" || { echo "KWin did not start: $(tail -n 3 "$tmp/kwin.log" | tr '\n' ' ')" >&2; return 1; }
    sleep 1
    enter_output "$(scaled "$w" "$scale")" "$(scaled "$h" "$scale")"
}

# A nested mutter takes its output's size from a debugging setting, and passes pointer motion on to
# its clients only once its window has had a button press: one on the empty desktop.
start_mutter() {
    local runtime=$1 socket=$2 w=$3 h=$4
    command -v mutter > /dev/null || { echo "no mutter (package mutter)" >&2; return 1; }
    background mutter env XDG_RUNTIME_DIR="$runtime" MUTTER_DEBUG_DUMMY_MODE_SPECS="${w}x$h" \
        mutter --nested --wayland --no-x11 --wayland-display="$socket"
    poll 10 test -S "$runtime/$socket" || { echo "mutter did not start: $(tail -n 3 "$tmp/mutter.log" | tr '\n' ' ')" >&2; return 1; }
    sleep 1
    enter_output "$w" "$h"
    xdotool click 1
}
