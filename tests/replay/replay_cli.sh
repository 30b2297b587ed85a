#!/usr/bin/env bash
# The replay tool as a command: its exit statuses, its error lines, --axes and --png, and its memory.
#   replay_cli.sh path/to/quorvelantis-replay
set -u
replay=$1
# shellcheck source=tests/lib/helpers.sh
source "$(dirname "$0")/../lib/helpers.sh"
# shellcheck source=tests/lib/checks.sh
source "$(dirname "$0")/../lib/checks.sh"

# The message holds only printable bytes.  printable FILE
printable() { ! LC_ALL=C grep -q '[^[:print:]]' "$1"; }

# A bad line: one message naming its line, status 2. The script is read as it runs, so the frames of
# the lines before it are traced (exactly those of the script cut before it) and nothing after it;
# the axes and the PNG, which describe the end of the script, are not written.
printf 'screen 64 48\ntick 2\nmove 5 5\ntick\n' | "$replay" --trace > "$tmp/prefix"
printf 'screen 64 48\ntick 2\nmove 5 5\ntick\nmove 1 2 3\ntick\n' |
    "$replay" --trace --axes --png "$tmp/bad.png" > "$tmp/out" 2> "$tmp/err"
status=$?
expect "bad line gave status $status, not 2" test "$status" -eq 2
expect "expected one error line, got: $(cat "$tmp/err")" test "$(wc -l < "$tmp/err")" -eq 1
expect "error does not name line 5: $(cat "$tmp/err")" grep -q '^quorvelantis-replay: line 5: ' "$tmp/err"
expect "the frames before the bad line differ from the script cut there" cmp -s "$tmp/prefix" "$tmp/out"
expect "the frames before the bad line are missing" grep -q '^frame 3$' "$tmp/out"
expect "a PNG was written for a bad script" test ! -e "$tmp/bad.png"

# Every other kind of malformed line is in the table of test_replay.cpp, run through the same
# reader and runner; the one above proves that the command passes their verdict on.

# A script that cannot be read, or an output that cannot be written, is never a success: one line
# with the cause, status 2 for the script and 3 for the output. Each case is a status, the message
# after "quorvelantis-replay: ", and a command run by bash with $replay and $tmp set.
failures_table=(
    "2|cannot read the script: Is a directory|\"\$replay\" < \"\$tmp\""
    "2|cannot read the script: Bad file descriptor|\"\$replay\" <&-"
    "2|cannot read the script: Bad file descriptor|\"\$replay\" --trace <&- >&-"
    "3|cannot write the output: No space left on device|printf 'tick\\n' | \"\$replay\" --trace > /dev/full"
    "3|cannot write the output: No space left on device|printf 'tick\\n' | \"\$replay\" --axes > /dev/full"
    "3|cannot write the output: No space left on device|yes tick | \"\$replay\" --trace > /dev/full"
    "3|cannot write the output: Bad file descriptor|printf 'tick\\n' | \"\$replay\" --axes >&-"
    "3|cannot write the output: Bad file descriptor|printf 'tick\\n' | \"\$replay\" --trace --png \"\$tmp/t.png\" >&-"
    "2|line 2: longer than 4096 bytes|{ printf 'tick\\n'; head -c 100000000 /dev/zero; } | \"\$replay\""
    "2|line 1: unknown command 'ti\\x1B]2;owned\\x07ck'|printf 'ti\\033]2;owned\\007ck 1\\n' | \"\$replay\""
    "2|line 1: unknown command 'ti\\x00ck'|printf 'ti\\000ck\\n' | \"\$replay\""
    "2|line 1: unknown command 'a\\x5Cx41\\x7F\\xC3\\xA9'|printf 'a\\\\x41\\177\\303\\251\\n' | \"\$replay\""
    "2|line 1: unknown command '$(printf '%032d' 0)...'|printf '%04000d\\n' 0 | \"\$replay\""
    "3|cannot write the output: No space left on device|\"\$replay\" --saver-script 3600 > /dev/full"
)
for case in "${failures_table[@]}"; do
    IFS='|' read -r want message command <<< "$case"
    rm -f "$tmp/t.png"
    # A run that went on after its output failed would never end on `yes`: the timeout makes it a FAIL.
    replay=$replay tmp=$tmp timeout 60 bash -c "$command" > /dev/null 2> "$tmp/err"
    status=$?
    expect "$command: status $status, not $want" test "$status" -eq "$want"
    expect "$command: message is not 'quorvelantis-replay: $message': $(cat -v "$tmp/err")" \
        test "$(cat "$tmp/err")" = "quorvelantis-replay: $message"
    expect "$command: a byte of the message is not printable: $(cat -v "$tmp/err")" \
        printable "$tmp/err"
    expect "$command: a PNG was written after a failure" test ! -e "$tmp/t.png"
done

# A line of exactly 4096 bytes is still read; so is a script with no output asked while standard
# output is closed, and a PNG then lands in its own file and nowhere else.
printf 'tick%04092s\n' '' | "$replay" 2> "$tmp/err"
expect "a line of 4096 bytes was refused: $(cat "$tmp/err")" test $? -eq 0
printf 'screen 32 24\ntick\n' | "$replay" --png "$tmp/closed.png" >&- 2> "$tmp/err"
expect "closed standard output with only --png failed: $(cat "$tmp/err")" test $? -eq 0
expect "no PNG written with standard output closed" \
    test "$(head -c 8 "$tmp/closed.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a"

# The options themselves (--help, --version, usage errors) are command_line.sh's.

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

# --saver-script prints a script without reading one, and the tool runs it as any other: its moves
# and ticks for 3,600 frames (a round of the saver's point) on the screen given, a frame of it drawn.
"$replay" --saver-script 3600 320 200 <&- > "$tmp/saver.script" 2> "$tmp/err"
expect "--saver-script with standard input closed: status $?: $(cat "$tmp/err")" test -s "$tmp/saver.script" -a ! -s "$tmp/err"
expect "--saver-script's script does not begin with its screen: $(head -n 1 "$tmp/saver.script")" \
    test "$(head -n 1 "$tmp/saver.script")" = "screen 320 200"
expect "--saver-script's ticks do not add up to 3600" \
    test "$(awk '$1 == "tick" { n += $2 } END { print n }' "$tmp/saver.script")" = 3600
"$replay" --png "$tmp/saver.png" < "$tmp/saver.script" 2> "$tmp/err"
expect "the saver's script does not replay: $(cat "$tmp/err")" test -s "$tmp/saver.png"

# Memory: the script is read as it runs, so its length costs nothing. The peak resident memory of a
# million lines (moves, drags, comments, a tick every thousand) and of one 100 MB line, against that
# of a one-line script, on the same screen, within a generous 2x.
if [ -x /usr/bin/time ]; then
    peak() { # peak KB of the replay reading standard input
        # AddressSanitizer keeps freed memory aside (256 MB by default) to catch late uses: without
        # that, a sanitized build shows the tool's own peak. Other builds ignore the variable.
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0" \
            /usr/bin/time -f %M -o "$tmp/peak" "$replay" > /dev/null 2>&1
        tail -n 1 "$tmp/peak"
    }
    one=$(echo tick | peak)
    million=$(awk 'BEGIN { for (i = 1; i <= 1000000; ++i) {
        if (i % 1000 == 0) print "tick"; else if (i % 7 == 0) print "# a comment"
        else if (i % 3 == 0) print "drag " i % 1024 " " i % 768; else print "move " i % 1024 " " i % 768 } }' | peak)
    long_line=$({ echo tick; head -c 100000000 /dev/zero | tr '\0' 1; } | peak)
    expect "a million lines took $million KB, one line $one KB" test "$million" -le $((2 * one))
    expect "a 100 MB line took $long_line KB, one line $one KB" test "$long_line" -le $((2 * one))
else
    fail "the memory check needs /usr/bin/time (Debian package time)"
fi

finish
