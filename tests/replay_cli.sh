#!/usr/bin/env bash
# The replay tool as a command: its exit statuses, its error lines, --axes and --png.
#   replay_cli.sh path/to/quorvelantis-replay
set -u
replay=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A bad line: one message naming its line, status 2, nothing run.
printf 'tick\n\nmove 1 2 3\ntick\n' | "$replay" --trace > "$tmp/out" 2> "$tmp/err"
status=$?
[ "$status" -eq 2 ] || fail "bad line gave status $status, not 2"
[ "$(wc -l < "$tmp/err")" -eq 1 ] || fail "expected one error line, got: $(cat "$tmp/err")"
grep -q 'line 3' "$tmp/err" || fail "error does not name line 3: $(cat "$tmp/err")"
[ ! -s "$tmp/out" ] || fail "a rejected script still ran"

# An unknown option is a usage error.
"$replay" --bogus < /dev/null > /dev/null 2>&1
[ $? -eq 2 ] || fail "unknown option not rejected with status 2"

# --axes: 44 axes; unchanged bit for bit by 1000 frames without a move while every family is hidden.
"$replay" --axes < /dev/null > "$tmp/built" || fail "empty script failed"
[ "$(grep -c '^axes ' "$tmp/built")" -eq 44 ] || fail "expected 44 axes"
grep -qx 'axes 4 0 00000000 3EB6B162 3F6F25EC' "$tmp/built" || fail "family 4 axis 0 wrong"
grep -qx 'axes 3 4 3F59C440 3F069650 00000000' "$tmp/built" || fail "family 3 axis 4 wrong"
printf 'key 49\nkey 50\nkey 51\nkey 52\nkey 53\ntick 1000\n' | "$replay" --axes > "$tmp/after"
cmp -s "$tmp/built" "$tmp/after" || fail "axes changed without a move"

# --png writes the frame; Esc then ends the run with status 0.
printf 'screen 320 200\ntick\nkey 27\ntick 5\n' | "$replay" --png "$tmp/f.png"
status=$?
[ "$status" -eq 0 ] || fail "Esc run gave status $status"
[ "$(head -c 8 "$tmp/f.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "no PNG written"

# A PNG that cannot be written is a failure.
printf 'tick\n' | "$replay" --png "$tmp/no/such/dir/f.png" 2> /dev/null
[ $? -ne 0 ] || fail "unwritable PNG reported as success"

echo "$((8 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
