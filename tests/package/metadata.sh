#!/usr/bin/env bash
# The package's desktop entry and AppStream metadata as the desktops' own validators read them, its
# xscreensaver display mode, and the version and licence that several files repeat, agreeing.
#   metadata.sh SOURCE_DIR VERSION
set -u
# shellcheck source=tests/package/lib.sh
source "$(dirname "$0")/lib.sh" "$1" "$2"
unpack

# desktop-file-validate exits 0 on warnings too; hints (advice) are shown but pass.
entry=$tmp/root/usr/share/applications/$app_id.desktop
desktop-file-validate "$entry" > "$tmp/desktop.log" 2>&1
desktop_status=$?
cat "$tmp/desktop.log"
expect "desktop-file-validate: status $desktop_status, $(grep -E ': (error|warning):' "$tmp/desktop.log" | head -3)" \
    test "$desktop_status" = 0 -a "$(grep -cE ': (error|warning):' "$tmp/desktop.log")" = 0
# The entry's icon is the one the package installs in the hicolor theme.
icon=$(sed -n 's/^Icon=//p' "$entry")
expect "Icon=$icon is not among the package's icons" test -f "$tmp/root/usr/share/icons/hicolor/256x256/apps/$icon.png"

metainfo=$tmp/root/usr/share/metainfo/$app_id.metainfo.xml
expect "appstreamcli validate: $(appstreamcli validate --no-net "$metainfo" 2>&1 | tr '\n' ' ')" \
    appstreamcli validate --no-net "$metainfo"

# The xscreensaver display mode where Debian's xscreensaver keeps them: the program under its hacks'
# folder, and a page for xscreensaver-settings that names it and runs it on xscreensaver's window.
hack=$tmp/root/usr/libexec/xscreensaver/quorvelantis
expect "usr/libexec/xscreensaver/quorvelantis is not the program: $(readlink "$hack")" \
    test "$(readlink -f "$hack")" = "$(readlink -f "$tmp/root/usr/bin/quorvelantis")"
expect "the xscreensaver page does not name the program with --root" python3 -c '
import sys, xml.etree.ElementTree as tree
page = tree.parse(sys.argv[1]).getroot()
sys.exit(not (page.tag == "screensaver" and page.get("name") == "quorvelantis" and
              [c.get("arg") for c in page.iter("command")] == ["--root"] and page.findtext("_description").strip()))
' "$tmp/root/usr/share/xscreensaver/config/quorvelantis.xml"

# One version everywhere: the project's, the changelog's newest entry, the newest AppStream release
# and the manual pages' headers.
logged=$(zcat "$tmp/root/usr/share/doc/quorvelantis/changelog.gz" | dpkg-parsechangelog -l - -SVersion)
expect "the changelog is at $logged, the project at $version" test "$logged" = "$version"
released=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
expect "the metainfo's newest release is $released, the project is at $version" test "$released" = "$version"
for page in man6/quorvelantis.6.gz man1/quorvelantis-replay.1.gz; do
    expect "$page's header does not name $version" grep -q "\"Quorvelantis $version\"" <(zcat "$tmp/root/usr/share/man/$page")
done

# The copyright file's licence is LICENSE's, word for word.
licence_words() { tr -s ' \n' '\n' | grep -v '^\.\?$'; }
# The text follows the last "License: Expat", the stand-alone licence paragraph.
awk '/^License: Expat$/ { text = ""; on = 1; next } on { text = text $0 "\n" } END { printf "%s", text }' \
    "$tmp/root/usr/share/doc/quorvelantis/copyright" | licence_words > "$tmp/copyright.words"
sed -n '/^Permission/,$p' "$src/LICENSE" | licence_words > "$tmp/license.words"
expect "the copyright file's licence differs from LICENSE: $(diff "$tmp/license.words" "$tmp/copyright.words" | head -4 | tr '\n' ' ')" \
    cmp -s "$tmp/license.words" "$tmp/copyright.words"
expect "LICENSE does not name the holder" grep -q '^Copyright (c) [0-9]* The Quorvelantis developers$' "$src/LICENSE"
finish
