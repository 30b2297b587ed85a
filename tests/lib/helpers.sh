# shellcheck shell=bash
# What a script needs around the processes it starts (sourced, by tests and tools alike): a scratch
# folder, commands run at its exit, helpers in the background that end with it, and waiting.
#   tmp                       the scratch folder; removed at exit
#   at_exit COMMAND...        runs COMMAND at exit; the latest added runs first
#   background NAME COMMAND...  starts COMMAND with its output in $tmp/NAME.log; like '&', it leaves
#                             the process's id in $!; the process is ended at exit unless stop_helper
#                             ended it before
#   stop_helper PID [SIGNAL]  ends a helper now (SIGTERM, or SIGNAL; 0 lets it end by itself)
#                             and waits for it
#   poll SECONDS COMMAND...   runs COMMAND until it succeeds, a tenth of a second apart
#   now_ms                    milliseconds since the epoch
# Sourcing it again does nothing.
[ -n "${exit_hooks+set}" ] && return 0

tmp=$(mktemp -d)
exit_hooks=()
helpers=()

at_exit() {
    exit_hooks+=("$(printf '%q ' "$@")")
}

run_exit_hooks() {
    local i
    for ((i = ${#exit_hooks[@]} - 1; i >= 0; i--)); do
        eval "${exit_hooks[i]}" || true
    done
}
trap run_exit_hooks EXIT

background() {
    local name=$1
    shift
    "$@" > "$tmp/$name.log" 2>&1 &
    helpers+=("$!")
}

# Only helpers still on the list are signalled: an id that was ended and waited for may since have
# been given to another process.
stop_helper() {
    local pid=$1 signal=${2:-TERM} i
    for i in "${!helpers[@]}"; do
        [ "${helpers[i]}" = "$pid" ] || continue
        unset 'helpers[i]'
        if kill -s "$signal" "$pid" 2> /dev/null; then
            wait "$pid" 2> /dev/null || true
        fi
    done
    return 0
}

# The last started first: a compositor before the X server it shows its output on.
stop_helpers() {
    local ids=("${helpers[@]}") i
    for ((i = ${#ids[@]} - 1; i >= 0; i--)); do
        stop_helper "${ids[i]}"
    done
}

at_exit rm -rf "$tmp"
at_exit stop_helpers

now_ms() { echo $(($(date +%s%N) / 1000000)); }

poll() {
    local end=$(($(now_ms) + $1 * 1000))
    shift
    until "$@"; do
        [ "$(now_ms)" -lt "$end" ] || return 1
        sleep 0.1
    done
}
