#!/usr/bin/env bash
# The programs as commands, by the GNU conventions: --help and --version on standard output with
# status 0, the version the project states; an unknown option or a stray word on standard error
# with status 2, before anything else happens (no display is asked for); help that cannot be
# written is a failure.
#   command_line.sh VERSION PROGRAM...
# QV_RUNNER, when set, is the command that runs each program (wine for the Windows build's).
set -u
version=$1
shift
# shellcheck source=tests/lib/helpers.sh
source "$(dirname "$0")/../lib/helpers.sh"
# shellcheck source=tests/lib/checks.sh
source "$(dirname "$0")/../lib/checks.sh"
starts() { [[ $1 == "$2"* ]]; }
# The runner's words, none when the program runs as it is.
read -r -a runner <<< "${QV_RUNNER:-}"
# Runs the program with the words given, with no display to open; sets status, out and err.
run() {
    env -u DISPLAY -u WAYLAND_DISPLAY ${runner[@]+"${runner[@]}"} "$program" "$@" < /dev/null > "$tmp/out" 2> "$tmp/err"
    status=$?
    out=$(tr -d '\r' < "$tmp/out")
    err=$(tr -d '\r' < "$tmp/err")
}

for program in "$@"; do
    name=$(basename "$program" .exe)
    try="Try '$name --help' for more information."

    run --help
    expect "$name --help: status $status" test "$status" -eq 0
    expect "$name --help: stdout begins '$(head -n 1 <<< "$out")'" starts "$out" "Usage: $name [OPTION]"
    expect "$name --help: names --version" grep -q -- '--version' <<< "$out"
    expect "$name --help: stderr '$err'" test -z "$err"

    run --version
    expect "$name --version: status $status" test "$status" -eq 0
    expect "$name --version: first line '$(head -n 1 <<< "$out")', not '$name $version'" test "$(head -n 1 <<< "$out")" = "$name $version"
    expect "$name --version: stderr '$err'" test -z "$err"

    for words in "--bogus|unrecognized option '--bogus'" "stray|extra operand 'stray'" "-x --help|unrecognized option '-x'"; do
        IFS='|' read -r given cause <<< "$words"
        # shellcheck disable=SC2086
        run $given
        expect "$name $given: status $status, not 2" test "$status" -eq 2
        expect "$name $given: stdout '$out'" test -z "$out"
        expect "$name $given: stderr '$err'" test "$err" = "$name: $cause"$'\n'"$try"
    done

    # Help that is lost is not a success (not under wine: a GUI program there falls back to a box).
    if [ -z "${QV_RUNNER:-}" ]; then
        "$program" --help > /dev/full 2> "$tmp/err"
        status=$?
        expect "$name --help > /dev/full: status $status, not 1" test "$status" -eq 1
        expect "$name --help > /dev/full: '$(cat "$tmp/err")'" test "$(cat "$tmp/err")" = "$name: write error: No space left on device"
    fi
done

finish
