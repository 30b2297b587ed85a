# shellcheck shell=bash
# The checks of a test script and their tally (sourced): each check passes or fails with a message,
# and finish gives the script's status.
#   expect MESSAGE COMMAND...   passes when COMMAND succeeds, else fails with MESSAGE
#   pass; fail MESSAGE          a check decided by the script itself
#   finish                      prints the tally; fails if any check failed
#   abort MESSAGE               a failure that leaves nothing else to check: the tally, status 1
# Sourcing it again does nothing.
[ -n "${passes+set}" ] && return 0
passes=0 failures=0

pass() { passes=$((passes + 1)); }
fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}

expect() {
    local message=$1
    shift
    if "$@"; then pass; else fail "$message"; fi
}

finish() {
    echo "$passes passed, $failures failed"
    [ "$failures" -eq 0 ]
}

abort() {
    fail "$1"
    finish
    exit 1
}
