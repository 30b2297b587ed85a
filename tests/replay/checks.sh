# Sourced by the scripts that test a program as a command: a scratch folder $tmp, removed at the
# end, and counted checks.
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
# The closing line, and the status: failure when any check failed.
finish() {
    echo "$passes passed, $failures failed"
    [ "$failures" -eq 0 ]
}
