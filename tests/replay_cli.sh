#!/usr/bin/env bash
# The replay tool as a command: its exit statuses, its error lines, --axes and --png.
#   replay_cli.sh path/to/quorvelantis-replay
set -u
replay=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passes=0
failures=0
# expect MESSAGE COMMAND...: counts a check that passes when the command succeeds.
expect() {
    local message=$1
    shift
    if "$@"; then passes=$((passes + 1)); else echo "FAIL: $message"; failures=$((failures + 1)); fi
}

# A bad line: one message naming its line, status 2, nothing run.
printf 'tick\n\nmove 1 2 3\ntick\n' | "$replay" --trace > "$tmp/out" 2> "$tmp/err"
status=$?
expect "bad line gave status $status, not 2" test "$status" -eq 2
expect "expected one error line, got: $(cat "$tmp/err")" test "$(wc -l < "$tmp/err")" -eq 1
expect "error does not name line 3: $(cat "$tmp/err")" grep -q 'line 3' "$tmp/err"
expect "a rejected script still ran" test ! -s "$tmp/out"

# Every kind of malformed line, the same way. Each case is a script (a printf format) and, after the
# '|', the number of its bad line.
bad_scripts=(
    'jump 1 2\n|1' 'tick\n\nMOVE 1 2\n|3' 'tick\nbogus|2'                      # unknown command
    'tick\nmove 1\n|2' 'drag\n|1' 'key\n|1' 'screen 800\n|1'                   # missing fields
    'move 1 2 3\n|1' 'key 27 1\n|1' 'tick 1 2\n|1' 'screen 64 48 1\n|1'        # extra fields
    'move x 2\n|1' 'drag 1 2.5\n|1' 'key esc\n|1' 'tick 1e3\n|1'               # not numbers
    'screen 0x40 48\n|1' 'tick\r\ntick 12abc\r\n|2' 'move - 1\n|1'
    'move 2147483648 0\n|1' 'drag 0 -2147483649\n|1' 'tick 2147483648\n|1'      # beyond int
    'key 99999999999999999999\n|1' 'screen 2147483648 600\n|1'
    '# c\ntick\nscreen 64 48\n|3' 'screen 64 48\nscreen 64 48\n|2'             # screen too late
    'screen 0 48\n|1' 'screen 64 0\n|1' 'screen -64 48\n|1' 'screen 64 -1\n|1'   # no area
)
for case in "${bad_scripts[@]}"; do
    script=${case%|*}
    line=${case##*|}
    # shellcheck disable=SC2059 # the script is the format
    printf "$script" | "$replay" --trace > "$tmp/out" 2> "$tmp/err"
    status=$?
    expect "'$script': status $status, not 2" test "$status" -eq 2
    expect "'$script': not one error line: $(cat "$tmp/err")" test "$(wc -l < "$tmp/err")" -eq 1
    expect "'$script': error does not name line $line: $(cat "$tmp/err")" \
        grep -q "^quorvelantis-replay: line $line: " "$tmp/err"
    expect "'$script': a rejected script still ran" test ! -s "$tmp/out"
done

# An unknown option is a usage error.
"$replay" --bogus < /dev/null > /dev/null 2>&1
expect "unknown option not rejected with status 2" test $? -eq 2

# --axes: 44 axes; unchanged bit for bit by 1000 frames without a move while every family is hidden.
"$replay" --axes < /dev/null > "$tmp/built"
expect "empty script failed" test $? -eq 0
expect "expected 44 axes" test "$(grep -c '^axes ' "$tmp/built")" -eq 44
expect "family 4 axis 0 wrong" grep -qx 'axes 4 0 00000000 3EB6B162 3F6F25EC' "$tmp/built"
expect "family 3 axis 4 wrong" grep -qx 'axes 3 4 3F59C440 3F069650 00000000' "$tmp/built"
printf 'key 49\nkey 50\nkey 51\nkey 52\nkey 53\ntick 1000\n' | "$replay" --axes > "$tmp/after"
expect "axes changed without a move" cmp -s "$tmp/built" "$tmp/after"

# --png writes the frame; Esc then ends the run with status 0.
printf 'screen 320 200\ntick\nkey 27\ntick 5\n' | "$replay" --png "$tmp/f.png"
status=$?
expect "Esc run gave status $status" test "$status" -eq 0
expect "no PNG written" test "$(head -c 8 "$tmp/f.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a"

# A PNG that cannot be written is a failure.
printf 'tick\n' | "$replay" --png "$tmp/no/such/dir/f.png" 2> /dev/null
expect "unwritable PNG reported as success" test $? -ne 0

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
