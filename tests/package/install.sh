#!/usr/bin/env bash
# The package on this machine as a user gets it: apt-get installs it, the menu's command opens the
# animation under Xvfb (the start-up picture, then Esc and status 0), man finds its page, the icon
# is where the hicolor theme looks, and apt-get purge takes every file of it away again.
#   install.sh SOURCE_DIR VERSION XTOOL GOLDEN_DIR
# Skips (status 77) without root, or when a quorvelantis package is already installed.
set -u
golden=$4
prog=/usr/bin/quorvelantis
# shellcheck source=tests/package/lib.sh
source "$(dirname "$0")/lib.sh" "$1" "$2"
# shellcheck source=tests/lib/program.sh
source "$(dirname "$0")/../lib/program.sh" "$prog" "" "$3"
# shellcheck source=tests/lib/displays.sh
source "$(dirname "$0")/../lib/displays.sh"
[ -f "$deb" ] || abort "no package at $deb (package_build writes it)"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: not root, so the package is not installed, run or purged here"
    exit 77
fi
state=$(dpkg-query -W -f='${db:Status-Status} ${Version}' quorvelantis 2>/dev/null)
case "$state" in
"" | not-installed* | config-files*) ;;
*)
    echo "SKIP: a quorvelantis package is already installed ($state); this test leaves it alone"
    exit 77
    ;;
esac

export DEBIAN_FRONTEND=noninteractive
apt_get() { apt-get -y -q -o DPkg::Lock::Timeout=120 "$@"; }
installed='' purge_status=
purge() {
    [ -n "$installed" ] || return 0
    installed=
    apt_get purge quorvelantis > "$tmp/purge.log" 2>&1
    purge_status=$?
}
at_exit purge

# Recommends left out: what SDL may load (GL, EGL, libdecor) is not this test's, and stays off the machine.
if apt_get install --no-install-recommends "$deb" > "$tmp/install.log" 2>&1; then
    installed=yes
    pass
else
    tail -n 20 "$tmp/install.log"
    abort "apt-get install $deb failed"
fi
dpkg-query -L quorvelantis > "$tmp/files"
while read -r path; do [ -d "$path" ] && echo "$path"; done < "$tmp/files" > "$tmp/dirs"

# --- The animation, from the command the desktop entry runs ---------------------------------
W=1024 H=768
expect "the desktop entry does not run $prog" grep -qx 'Exec=quorvelantis' /usr/share/applications/org.quorvelantis.Quorvelantis.desktop
expect "quorvelantis is $(command -v quorvelantis), not $prog" test "$(command -v quorvelantis)" = "$prog"
start_x xvfb Xvfb -screen 0 ${W}x${H}x24 -nolisten tcp -noreset || abort "no X server"
"$xtool" intern _MOTIF_WM_HINTS
xdotool mousemove $((W / 2)) $((H / 2))
launch
if wait_window > /dev/null; then
    sleep 0.3
    # The packaged build (Debian's flags) draws the very picture the tested build does.
    shot "$tmp/startup.png"
    expect "the start-up picture differs from the golden frame in $(differing "$tmp/startup.png" "$golden/startup.png") pixels" \
        same "$tmp/startup.png" "$golden/startup.png"
    xdotool key Escape
    wait_exit 2
    status=$?
    expect "Esc: status $status within two seconds: $(cat "$tmp/err")" test "$status" = 0
else
    fail "$(no_window)"
fi
stop_program

# --- The manual pages, and the icon ---------------------------------------------------------
for page in quorvelantis quorvelantis-replay; do
    listed=$(grep -E "^/usr/share/man/man[0-9]/$page\.[0-9]\.gz$" "$tmp/files")
    if [ -n "$listed" ] && [ ! -e "$listed" ]; then
        # Slim images tell dpkg to leave /usr/share/man out (path-exclude in /etc/dpkg/dpkg.cfg.d).
        echo "SKIP: this system drops manual pages ($listed was not unpacked), so man -w $page is not tried"
        continue
    fi
    expect "man -w $page: '$(man -w "$page" 2>&1)', not $listed" test "$(man -w "$page" 2>&1)" = "$listed"
done
icon=/usr/share/icons/hicolor/256x256/apps/org.quorvelantis.Quorvelantis.png
expect "no icon at $icon" test -f "$icon"
if [ -f /usr/share/icons/hicolor/index.theme ]; then
    expect "the hicolor theme lists no 256x256/apps" grep -qE '^Directories=(.*,)?256x256/apps(,|$)' /usr/share/icons/hicolor/index.theme
fi

# --- Purged, nothing of it is left -----------------------------------------------------------
purge
expect "apt-get purge: status $purge_status, $(tail -n 3 "$tmp/purge.log" | tr '\n' ' ')" test "$purge_status" = 0
state=$(dpkg-query -W -f='${db:Status-Status}' quorvelantis 2>/dev/null)
expect "dpkg still knows the package as '$state'" test -z "${state#not-installed}"
left=()
while read -r path; do
    if grep -qxF "$path" "$tmp/dirs"; then
        # A directory stays only while it holds something of another package's, or another package
        # owns it: hicolor-icon-theme ships the theme's size folders empty, and on a fresh system
        # nothing else fills them.
        [ -d "$path" ] && [ -z "$(ls -A "$path")" ] && ! dpkg-query -S "$path" > /dev/null 2>&1 && left+=("$path/")
    elif [ -e "$path" ] || [ -L "$path" ]; then
        left+=("$path")
    fi
done < "$tmp/files"
expect "left behind after the purge: ${left[*]:0:5}" test ${#left[@]} -eq 0
finish
