#!/usr/bin/env bash
# Runs Windows programs under wine in a prefix of their own, kept under the build tree.
#   wine.sh ROOT PROGRAM [ARGS...]   runs PROGRAM (a .exe path or a wine command such as msiexec)
#   wine.sh ROOT --start             makes the prefix if it is missing and starts its wineserver
#   wine.sh ROOT --stop              ends the wineserver and every wine process of the prefix
#   wine.sh ROOT --path WINDOWS_PATH prints where a Windows path of the prefix is on this machine
# ROOT holds prefix/ (the Windows side) and home/, wine's home: the prefix links the user's folders
# (Desktop, Documents) into it rather than into the real home.
#
# A wineserver remembers the screen of the X display it started on: a prefix serves one display at a
# time, so a test on another display stops the server first (--stop) and starts it again there.
set -euo pipefail

root=$1
shift
[ -n "$root" ] || { echo "wine.sh: no ROOT" >&2; exit 2; }
mkdir -p "$root/home"
root=$(cd "$root" && pwd)

export WINEPREFIX=$root/prefix HOME=$root/home WINEARCH=win64
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
# Quiet, and nothing left behind outside the prefix: no debug lines, no session bus started for wine,
# no .NET or browser engine installed, no menu entries made for the desktop.
export WINEDEBUG=-all DBUS_SESSION_BUS_ADDRESS=disabled: WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# The 64-bit loader itself: Debian's `wine` script would pick a 32-bit one where that is installed.
if [ -x /usr/lib/wine/wine64 ]; then
    loader=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver64
else
    loader=$(command -v wine64 || command -v wine) wineserver=$(command -v wineserver)
fi
if [ -z "$loader" ] || [ ! -x "$loader" ]; then
    echo "wine.sh: no wine (Debian packages wine and wine64)" >&2
    exit 2
fi
export WINELOADER=$loader

quiet() { "$@" < /dev/null > /dev/null 2>&1; }

# Made once, under a lock: tests running side by side share it.
make_prefix() {
    exec 9> "$root/lock"
    flock 9
    if [ ! -e "$root/ready" ]; then
        rm -rf "$WINEPREFIX"
        quiet "$loader" wineboot --init || { echo "wine.sh: wineboot could not make $WINEPREFIX" >&2; exit 1; }
        # Without a window manager, wine waits 2 s for one at every window it destroys unless it
        # manages its windows itself.
        quiet "$loader" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
        quiet "$wineserver" -w
        touch "$root/ready"
    fi
    exec 9>&-
}

case "${1:-}" in
--start)
    make_prefix
    # Kept running, so that each program starts in a tenth of a second rather than three. Started
    # apart from the caller's output: wine's background processes live as long as the server and
    # would hold a pipe to it open, and the caller would wait for them.
    quiet setsid "$wineserver" -p || true  # already running: fine
    # Its background processes (services, explorer) started here, not by the first test.
    quiet "$loader" wineboot
    ;;
--stop)
    if [ -e "$root/ready" ]; then
        quiet "$wineserver" -k || true
        quiet "$wineserver" -w || true
    fi
    ;;
--path)
    exec "$loader" winepath -u "$2" 2> /dev/null
    ;;
"")
    echo "usage: wine.sh ROOT PROGRAM [ARGS...] | --start | --stop | --path WINDOWS_PATH" >&2
    exit 2
    ;;
*)
    [ -e "$root/ready" ] || make_prefix
    exec "$loader" "$@"
    ;;
esac
