#!/usr/bin/env bash
# The replay script fuzzer for QV_FUZZ_SECONDS seconds (default 60), from a copy of the committed
# corpus (which it would otherwise grow). Any crash, hang or sanitizer report fails; the input is
# kept in ARTIFACTS, the whole log in ARTIFACTS/fuzz.log.
#   run_fuzz.sh FUZZ_REPLAY CORPUS_DIR ARTIFACTS_DIR
set -u
fuzzer=$1 corpus=$2 artifacts=$3
seconds=${QV_FUZZ_SECONDS:-60}
# shellcheck source=tests/lib/helpers.sh
source "$(dirname "$0")/../lib/helpers.sh"

mkdir -p "$tmp/corpus" "$artifacts"
cp "$corpus"/* "$tmp/corpus"/
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$tmp/corpus" > "$artifacts/fuzz.log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
    tail -n 80 "$artifacts/fuzz.log"
    echo "FAIL: the fuzzer stopped with status $status; the input is in $artifacts, the log in $artifacts/fuzz.log"
    exit 1
fi
grep -E '^(Done|stat::)' "$artifacts/fuzz.log"
echo "no crash, hang or sanitizer report in $seconds s"
