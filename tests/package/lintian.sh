#!/usr/bin/env bash
# Lintian on the package and its debug symbols (the .changes that lists both): no error and no
# warning left (a warning that stands for a reason is overridden in
# debian/quorvelantis.lintian-overrides, with the reason). Information and pedantic tags are shown,
# not failed.
#   lintian.sh SOURCE_DIR VERSION
set -u
# shellcheck source=tests/package/lib.sh
source "$(dirname "$0")/lib.sh" "$1" "$2"
[ -f "$changes" ] || abort "no $changes (package_build writes it)"

lintian --allow-root --info --display-info --pedantic --fail-on error,warning "$changes" > "$tmp/lintian.log" 2>&1
status=$?
cat "$tmp/lintian.log"
expect "lintian: status $status, $(grep -cE '^[EW]: ' "$tmp/lintian.log") errors and warnings" test "$status" = 0
# An override that matches nothing hides nothing today but would hide a new fault tomorrow.
expect "stale overrides: $(grep -E 'unused-override|mismatched-override' "$tmp/lintian.log" | head -3)" \
    none_of 'unused-override|mismatched-override' "$tmp/lintian.log"
finish
