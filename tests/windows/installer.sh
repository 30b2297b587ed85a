#!/usr/bin/env bash
# The Windows packages, made as `tools/dev windows` makes them: the zip's contents and the DLLs its
# programs need; then the installer in a fresh wine prefix inside Xvfb: a silent install puts the
# program and its Start-menu shortcut in place with an entry among the installed programs and the
# screen saver in the system folder, the installed program shows the start-up picture, and a
# silent uninstall leaves no file of it.
#   installer.sh SOURCE_DIR BUILD_DIR WINE_SH WINE_ROOT WINTOOL LINUX_REPLAY XTOOL
set -u
src=$1 build=$2 wintool=$5
# shellcheck source=tests/lib/program.sh
source "$src/tests/lib/program.sh" "" "$6" "$7"
# shellcheck source=tests/lib/displays.sh
source "$src/tests/lib/displays.sh"
# A fresh prefix each time, removed once its wineserver has stopped.
at_exit rm -rf "$4"
# shellcheck source=tests/windows/lib_wine.sh
source "$src/tests/windows/lib_wine.sh" "$3" "$4"

version=$(cat "$build/version")
dist=$tmp/dist
bash "$src/packaging/windows/pack-windows" "$build" "$dist" > "$tmp/pack.log" 2>&1 ||
    abort "pack-windows failed: $(tail -n 5 "$tmp/pack.log" | tr '\n' ' ')"
zip_file=$dist/quorvelantis-$version-win64.zip msi=$dist/quorvelantis-$version.msi
expect "no $zip_file" test -s "$zip_file"
expect "no $msi" test -s "$msi"
echo "zip $(stat -c %s "$zip_file") bytes, installer $(stat -c %s "$msi") bytes"

# --- The zip: five files, and programs that need only Windows' own DLLs ------------------------
expect "the zip holds: $(unzip -Z1 "$zip_file" | sort | tr '\n' ' ')" \
    test "$(unzip -Z1 "$zip_file" | sort | tr '\n' ' ')" = "LICENSE.txt README.txt quorvelantis-replay.exe quorvelantis.exe quorvelantis.scr "
mkdir "$tmp/zip"
unzip -q "$zip_file" -d "$tmp/zip"
expect "the zip's quorvelantis.scr is not quorvelantis.exe" cmp -s "$tmp/zip/quorvelantis.scr" "$tmp/zip/quorvelantis.exe"
# DLLs that every Windows 10 and 11 has in System32; a runtime linked dynamically (libstdc++,
# winpthread) would show here.
system_dlls=" advapi32.dll dwmapi.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll shell32.dll user32.dll winmm.dll "
for exe in quorvelantis.exe quorvelantis-replay.exe; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$tmp/zip/$exe" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]')
    others=$(for d in $dlls; do [[ $system_dlls == *" $d "* ]] || echo "$d"; done)
    expect "$exe needs DLLs Windows does not have: $others" test -z "$others"
    expect "$exe imports nothing at all" test -n "$dlls"
done
# The program's resources, as windres reads them back: the version and the icon at six sizes.
x86_64-w64-mingw32-windres -i "$tmp/zip/quorvelantis.exe" -O rc > "$tmp/resources.rc" 2>&1
expect "quorvelantis.exe's version information does not name version $version" \
    grep -q "VALUE \"FileVersion\", \"$version\"" "$tmp/resources.rc"
expect "quorvelantis.exe holds $(grep -c 'RT_ICON' "$tmp/resources.rc") icon pictures, not 6 in one group" \
    test "$(grep -c '/\* RT_ICON \*/' "$tmp/resources.rc")" = 6 -a "$(grep -c '/\* RT_GROUP_ICON \*/' "$tmp/resources.rc")" = 1
expect "LICENSE.txt is not LICENSE with Windows' line ends" cmp -s <(tr -d '\r' < "$tmp/zip/LICENSE.txt") "$src/LICENSE"
expect "LICENSE.txt has lines without CR" test "$(grep -c $'\r$' "$tmp/zip/LICENSE.txt")" = "$(wc -l < "$tmp/zip/LICENSE.txt")"
expect "README.txt does not name version $version" grep -q "Quorvelantis $version for Windows" "$tmp/zip/README.txt"

# --- The installer's tables ---------------------------------------------------------------------
msiinfo export "$msi" Property | tr -d '\r' > "$tmp/properties"
for row in "ProductName	Quorvelantis" "ProductVersion	$version" "Manufacturer	The Quorvelantis developers" \
    "ARPPRODUCTICON	quorvelantis.ico" "ALLUSERS	1"; do
    expect "the installer lacks the property '$row'" grep -qxF "$row" "$tmp/properties"
done
expect "the installer is not for x64: $(msiinfo suminfo "$msi" | grep Template)" \
    grep -qx 'Template: x64;1033' <(msiinfo suminfo "$msi")

# --- Installed in a fresh prefix, run, and removed ---------------------------------------------
# Every file and link under C:, to compare with after the removal.
files() { (cd "$drive" && find . \( -type f -o -type l \) | sort); }
# No entry of the program's among the installed programs.
no_entry() { ! windows reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2> /dev/null | grep -q 'REG_SZ    Quorvelantis'; }

W=1024 H=768
start_x xvfb Xvfb -screen 0 ${W}x${H}x24 -nolisten tcp -noreset || abort "no X server"
rm -rf "$wine_root"
windows --start || abort "wine did not make a prefix in $wine_root"
drive=$wine_root/prefix/drive_c
files > "$tmp/before"

windows msiexec /i "Z:$msi" /qn > "$tmp/msiexec.log" 2>&1
status=$?
expect "silent install: status $status: $(head -c 300 "$tmp/msiexec.log")" test "$status" = 0
installed=$drive/Program\ Files/Quorvelantis
for f in quorvelantis.exe quorvelantis-replay.exe LICENSE.txt README.txt; do
    expect "installed $f differs from the zip's" cmp -s "$installed/$f" "$tmp/zip/$f"
done
# The screen saver in the 64-bit system folder, where Screen Saver Settings lists savers.
saver=$(windows --path 'C:\windows\system32\quorvelantis.scr')
expect "no quorvelantis.scr in the system folder ($saver)" cmp -s "$saver" "$tmp/zip/quorvelantis.scr"
# The Start menu of the machine (Windows) or of the user (wine puts it there).
link=$(cd "$drive" && find . -name Quorvelantis.lnk -path '*Start Menu/Programs/*' | head -n 1)
expect "no Start-menu shortcut Quorvelantis.lnk" test -n "$link"
target=$(windows "$wintool" shortcut "C:/${link#./}" 2>&1)
expect "the shortcut starts '$target'" test "$target" = 'C:\Program Files\Quorvelantis\quorvelantis.exe'
windows reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2> /dev/null | tr -d '\r' > "$tmp/uninstall"
entry=$(grep -B 30 -A 30 -x '    DisplayName    REG_SZ    Quorvelantis' "$tmp/uninstall")
# Its folder and its icon, the program's own, are there for the Settings app to show.
for value in "DisplayVersion    REG_SZ    $version" "Publisher    REG_SZ    The Quorvelantis developers" \
    "UninstallString    REG_EXPAND_SZ    MsiExec.exe /X{" "InstallLocation    REG_SZ    C:\\Program Files\\Quorvelantis\\" \
    'DisplayIcon    REG_SZ    C:\Program Files\Quorvelantis\quorvelantis.exe'; do
    expect "the installed programs' entry lacks '$value'" grep -qF "    $value" <<< "$entry"
done
# Its icon, as Windows Installer keeps it for the list of installed programs.
icon=$(windows reg query 'HKLM\Software\Classes\Installer\Products' /s 2> /dev/null | tr -d '\r' |
    sed -n 's/^    ProductIcon    REG_SZ    //p' | head -n 1)
icon_file=$(windows --path "$icon")
expect "the installed programs' icon '$icon' is not the program's" cmp -s "$icon_file" "$src/packaging/windows/quorvelantis.ico"

# The installed program, started as the shortcut starts it, shows the start-up picture.
xdotool mousemove $((W / 2)) $((H / 2))
run_windows "$target"
if wait_window > /dev/null; then
    first_frame "$W" "$H" "$tmp/first.png"
    if poll 3 shows "$tmp/first.png" "$tmp/installed.png" shot; then pass; else
        fail "the installed program's picture differs from the start-up frame in $(differing "$tmp/installed.png" "$tmp/first.png") pixels"
    fi
    xdotool key Escape
    wait_exit 3
    status=$?
    expect "the installed program: Esc gave status $status" test "$status" = 0
else
    fail "the installed program: $(no_window)"
fi
stop_program

windows msiexec /x "Z:$msi" /qn > "$tmp/msiexec.log" 2>&1
status=$?
expect "silent uninstall: status $status: $(head -c 300 "$tmp/msiexec.log")" test "$status" = 0
files > "$tmp/after"
expect "files left after the removal: $(comm -13 "$tmp/before" "$tmp/after" | tr '\n' ' ')" \
    test -z "$(comm -13 "$tmp/before" "$tmp/after")"
expect "the program's folder is still there" test ! -e "$installed"
expect "the screen saver is still in the system folder" test ! -e "$saver"
expect "the installed programs' entry is still there" no_entry

finish
