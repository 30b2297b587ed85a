# shellcheck shell=bash
# What every long run on a real desktop shares (sourced by x11.sh and its kin): the random choices
# from the seed, the tally of events, bursts of load, the program's resources, and the checkpoint's
# comparison of a screenshot with the replay of the record so far.
#   chaos_start SEED MINUTES     seeds the choices, prints the seed, sets the run's end
#   chaos_running                true until the run's time is up
#   rand N                       sets rnd to a random whole number from 0 to N-1
#   happened KIND                counts an event of that kind and prints it
#   pause_between                sleeps 1 to 5 s, at random
#   cpu_burst, memory_burst      load on every core, or memory taken, for 2 to 6 s, in the background;
#                                their ids are kept in bursts
#   resources PID                one line: rss_kb anon_kb fds threads shm_segments shm_files and the X
#                                resources of the program's clients (windows GCs pixmaps pictures
#                                cursors); X needs DISPLAY
#   grown START END              fails, naming each, when a resource of END exceeds START's
#   replay_to RECORD OUT.png     the record so far, plus one frame, replayed to a picture
#   record_axes_equal RECORD     the axes the record ends with equal its replay's
#   chaos_report                 the seed, the events, the checkpoints and the resources
#   free_display                 the number of the first display free from QV_CHAOS_DISPLAY (80 unless
#                                set, a whole number) to nine above it
#   rest_in X Y W H              the pointer at rest at the middle of that area or anywhere in it
#   drag_in X Y W H              a zoom drag up or down within that area
#   flood_in X Y W H             a flood of pointer moves across it ($xtool's)
#   press_keys                   one to three of the keys 1 to 5
#   ev_cpu, ev_memory            the events of load: cpu_burst or memory_burst, counted
#   last_of PATTERN              the record's last line of a kind (an extended regex of kinds)
#   checkpoint WHAT              transients ended, the pointer to the centre of the area the window
#                                must cover, then up to three tries of waiting (20 s each) until it
#                                is settled there and comparing the screen with the record's replay;
#                                the run defines area (prints X Y W H), window_placed (the window
#                                covers px py pw ph, as the desktop says), shoot OUT.png (the area)
#                                and where_is (a few words on the window, for a failure), and may
#                                define to_front (the window brought to the front first)
#   ev_drag, ev_flood, ev_rest   input over the area
#   chaos_events                 until the run's time is up, a random event of events[] (each
#                                ev_NAME, a name listed more often coming more often) every 1 to 5 s,
#                                a checkpoint every 3 to 6 of them; the run's script defines ev_*,
#                                end_transients and checkpoint, and may define told_early_end,
#                                which prints what the desktop logged when the program ended early
#   chaos_end [WINDOW]           after the last checkpoint: the resources against the warm-up's, Esc
#                                (to WINDOW, activated first, where given), the axes, no process left
# Counts are kept in counts[KIND], checkpoints_passed and checkpoints_failed; px py pw ph are the
# area's, as last read. The replay tool is $replay (program.sh sets it).
# shellcheck source=tests/lib/helpers.sh
source "${BASH_SOURCE[0]%/*}/../lib/helpers.sh"

declare -A counts=()
checkpoints_passed=0 checkpoints_failed=0
resources_start='' resources_end=''
chaos_seed='' chaos_end=0
rnd=0
bursts=()

chaos_start() {
    chaos_seed=$1
    # Bash's generator, seeded, gives the same choices for the same seed.
    RANDOM=$chaos_seed
    chaos_end=$((SECONDS + $2 * 60))
    echo "seed $chaos_seed, $2 minutes"
}

# Checkouts running side by side each give their own range; the server then takes it or fails.
free_display() {
    local first=${QV_CHAOS_DISPLAY:-80} n
    [[ $first =~ ^[0-9]+$ ]] || first=80
    for ((n = first; n < first + 9; n++)); do
        # The abstract socket too: a server in a chroot beside this one has its files in another /tmp.
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix || break
    done
    echo "$n"
}

chaos_running() { [ "$SECONDS" -lt "$chaos_end" ]; }

# Not through $(...): a subshell's draws would not move the generator on.
rand() { rnd=$((RANDOM % $1)); }

# Each event is told as it comes, with the seconds since the start, for reading a failure back.
happened() {
    counts[$1]=$((${counts[$1]:-0} + 1))
    echo "$SECONDS s: $1"
}

pause_between() {
    rand 4000
    sleep "$(printf '%d.%03d' $((1 + rnd / 1000)) $((rnd % 1000)))"
}

cpu_burst() {
    rand 5
    background "cpu-burst-$SECONDS" stress-ng --cpu 0 --timeout $((2 + rnd))s --quiet
    bursts+=("$!")
}

memory_burst() {
    rand 5
    background "memory-burst-$SECONDS" stress-ng --vm 1 --vm-bytes 1G --vm-keep --timeout $((2 + rnd))s --quiet
    bursts+=("$!")
}

# The X-Resource extension's counts, summed over the program's connections.
x_resources() {
    xrestop -b -m 1 2> /dev/null | awk -v pid="$1" '
        /PID:/ { mine = ($0 ~ "PID: *" pid " *\\)") }
        mine && /^\t(windows|GCs|pixmaps|pictures|cursors) *:/ { n[$1] += $3 }
        END { printf "%d %d %d %d %d", n["windows"], n["GCs"], n["pixmaps"], n["pictures"], n["cursors"] }'
}

resources() {
    local pid=$1 rss threads fds shm files
    rss=$(awk '/^VmRSS:/ { rss = $2 } /^RssAnon:/ { anon = $2 } END { print rss, anon }' "/proc/$pid/status")
    threads=$(awk '/^Threads:/ { print $2 }' "/proc/$pid/status")
    fds=$(find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 2> /dev/null | wc -l)
    # System V segments the program made; files of /dev/shm it has open or mapped.
    shm=$(ipcs -m -p 2> /dev/null | awk -v pid="$pid" '$3 == pid' | wc -l)
    files=$({
        find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 \( -lname '/dev/shm/*' -o -lname '/memfd:*' \) -printf '%l\n' 2> /dev/null
        awk '$6 ~ /^\/(dev\/shm\/|memfd:)/ { print $6 }' "/proc/$pid/maps"
    } | sort -u | wc -l)
    echo "$rss $fds $threads $shm $files $(x_resources "$pid")"
}

resource_names=(rss_kb anon_kb fds threads shm_segments shm_files x_windows x_gcs x_pixmaps x_pictures x_cursors)

# Resident memory, all and anonymous, may vary by a little (code paged in, the allocator's pages);
# everything else must not grow.
grown() {
    local start end i limit bad=0
    read -r -a start <<< "$1"
    read -r -a end <<< "$2"
    for i in "${!resource_names[@]}"; do
        limit=${start[i]}
        [ "$i" -le 1 ] && limit=$((start[i] + start[i] / 10 + 2048))
        if [ "${end[i]:-0}" -gt "$limit" ]; then
            echo "${resource_names[i]} grew from ${start[i]} to ${end[i]}"
            bad=1
        fi
    done
    return "$bad"
}

# A still picture: the frame after the record's last is the same as the record's last.
# shellcheck disable=SC2154 # replay: set by program.sh
replay_to() {
    { grep -v '^#' "$1"; echo "tick 1"; } > "$tmp/so-far.script"
    "$replay" --png "$2" < "$tmp/so-far.script" > /dev/null
}

record_axes_equal() {
    sed -n 's/^# axes /axes /p' "$1" > "$tmp/record.axes"
    "$replay" --axes < "$1" | grep '^axes ' > "$tmp/replay.axes"
    [ -s "$tmp/record.axes" ] && cmp -s "$tmp/record.axes" "$tmp/replay.axes"
}

chaos_report() {
    local kind i start end
    echo "seed $chaos_seed"
    while IFS= read -r kind; do
        [ -n "$kind" ] && echo "  $kind: ${counts[$kind]}"
    done < <(printf '%s\n' "${!counts[@]}" | sort)
    echo "checkpoints: $checkpoints_passed passed, $checkpoints_failed failed"
    read -r -a start <<< "$resources_start"
    read -r -a end <<< "$resources_end"
    for i in "${!resource_names[@]}"; do
        echo "  ${resource_names[i]}: ${start[i]:-?} at the start, ${end[i]:-?} at the end"
    done
}

rest_in() {
    local x
    rand 2
    if [ "$rnd" = 0 ]; then
        xdotool mousemove $(($1 + $3 / 2)) $(($2 + $4 / 2))
        happened "pointer at the centre"
    else
        rand "$3"
        x=$(($1 + rnd))
        rand "$4"
        xdotool mousemove "$x" $(($2 + rnd))
        happened "pointer elsewhere"
    fi
}

drag_in() {
    local x y
    rand "$3"
    x=$(($1 + rnd))
    rand "$4"
    y=$(($2 + rnd))
    xdotool mousemove "$x" "$y" mousedown 1
    rand "$4"
    xdotool mousemove "$x" $(((y + $2 + rnd) / 2)) mousemove "$x" $(($2 + rnd)) mouseup 1
    happened "zoom drag"
}

# shellcheck disable=SC2154 # xtool: set by the run's script
flood_in() {
    rand "$3"
    "$xtool" flood $(($1 + rnd)) $(($2 + $4 / 3)) 3000
    happened "pointer flood"
}

press_keys() {
    local k
    rand 3
    for ((k = 0; k <= rnd; k++)); do
        rand 5
        xdotool key $((1 + rnd))
    done
    happened "keys"
}

ev_drag() {
    read -r px py pw ph < <(area)
    drag_in "$px" "$py" "$pw" "$ph"
}
ev_flood() {
    read -r px py pw ph < <(area)
    flood_in "$px" "$py" "$pw" "$ph"
}
ev_rest() {
    read -r px py pw ph < <(area)
    rest_in "$px" "$py" "$pw" "$ph"
}

ev_cpu() {
    cpu_burst
    happened "cpu burst"
}

ev_memory() {
    memory_burst
    happened "memory burst"
}

# shellcheck disable=SC2154 # record: set by the run's script
last_of() { grep -E "^($1) " "$record" | tail -n 1; }

# The window covers the area, the program was last handed the pointer at its centre and its size,
# and two screenshots a quarter of a second apart are the same (the second in $tmp/settle-b.png).
settled() {
    window_placed || return 1
    [ "$(last_of 'move|drag')" = "move $((pw / 2)) $((ph / 2))" ] || return 1
    [ "$(last_of 'screen|display' | cut -d' ' -f2-)" = "$pw $ph" ] || return 1
    shoot "$tmp/settle-a.png" || return 1
    sleep 0.25
    shoot "$tmp/settle-b.png" || return 1
    same "$tmp/settle-a.png" "$tmp/settle-b.png"
}

# Off the centre and back, so that the window hears of the pointer even if it rested there.
to_centre() { xdotool mousemove $((px + pw / 2 + 1)) $((py + ph / 2)) mousemove $((px + pw / 2)) $((py + ph / 2)); }

# shellcheck disable=SC2154 # record and prog_pid: set by the run's script
checkpoint() {
    local what=$1 n=$((checkpoints_passed + checkpoints_failed + 1)) try
    end_transients
    [ "$(type -t to_front)" = function ] && to_front
    read -r px py pw ph < <(area)
    to_centre
    for try in 1 2 3; do
        [ "$try" = 1 ] || echo "checkpoint $n ($what): try $try"
        if poll 20 settled && replay_to "$record" "$tmp/replayed.png" && same "$tmp/settle-b.png" "$tmp/replayed.png"; then
            checkpoints_passed=$((checkpoints_passed + 1))
            echo "checkpoint $n ($what) at ${pw}x$ph: $(resources "$prog_pid")"
            return 0
        fi
        # Not settled in time on a busy machine, or a late frame: once more from the centre.
        to_centre
    done
    checkpoints_failed=$((checkpoints_failed + 1))
    cp "$tmp/settle-b.png" "$tmp/failed-$n-screen.png" 2> /dev/null
    cp "$tmp/replayed.png" "$tmp/failed-$n-replay.png" 2> /dev/null
    [ -n "${QV_SHOTS:-}" ] && mkdir -p "$QV_SHOTS" && cp "$record" "$QV_SHOTS/record-$n.script" &&
        cp "$tmp/failed-$n-"*.png "$QV_SHOTS/" 2> /dev/null
    fail "checkpoint $n ($what): $(where_is) over $px $py $pw $ph, last handed '$(last_of 'move|drag')' and\
 '$(last_of 'screen|display')'; $(differing "$tmp/settle-b.png" "$tmp/replayed.png") pixels differ from the replay"
}

# shellcheck disable=SC2154 # events and prog_pid: set by the run's script
chaos_events() {
    local event next_checkpoint=0
    while chaos_running && kill -0 "$prog_pid" 2> /dev/null; do
        end_transients
        rand ${#events[@]}
        event=${events[rnd]}
        "ev_$event" || continue
        pause_between
        if [ $((next_checkpoint -= 1)) -le 0 ]; then
            checkpoint "after $event"
            rand 4
            next_checkpoint=$((3 + rnd))
        fi
    done
    # Told while the desktop's own log is still there to read.
    if ! kill -0 "$prog_pid" 2> /dev/null; then
        fail "the program ended during the run, at $SECONDS s: $(tail -c 300 "$tmp/err" | tr '\n' ' ')"
        [ "$(type -t told_early_end)" = function ] && told_early_end
    fi
    return 0
}

# shellcheck disable=SC2154,SC2120 # prog_pid and record: set by the run's script; WINDOW is optional
chaos_end() {
    local children out status left pid
    for pid in ${bursts[@]+"${bursts[@]}"}; do wait "$pid" 2> /dev/null; done
    checkpoint end
    resources_end=$(resources "$prog_pid")
    children=$(ps -o pid= --ppid "$prog_pid" | tr '\n' ' ')
    if out=$(grown "$resources_start" "$resources_end"); then pass; else fail "after the warm-up: $out"; fi
    [ -z "${1:-}" ] || xdotool windowactivate "$1" 2> /dev/null
    xdotool key Escape
    wait_exit 10
    status=$?
    expect "Esc: status $status within ten seconds: $(head -c 300 "$tmp/err")" test "$status" = 0
    expect "the axes at the end differ from the replay of the record" record_axes_equal "$record"
    # Nothing the program started, and nothing that holds its record, is left.
    left=
    for pid in $children; do kill -0 "$pid" 2> /dev/null && left+=" $pid"; done
    left+=$(pgrep -f -- "$record" | tr '\n' ' ')
    expect "processes outlived the program:$left" test -z "$left"
    chaos_report
}
