#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset: the plugin's script
# functions, and the room preview's scene and picture readers) and runs all
# of them at once for SECONDS each (default 60), starting from the committed corpora in
# fuzz/corpus/. Any crash, leak, timeout, sanitizer report or failed check
# fails the run; the input that caused it is left in the target's folder
# under BUILD_DIR/fuzz-runs/ as crash-*, leak-*, timeout-* or oom-*.
# New inputs the fuzzer keeps go to BUILD_DIR/fuzz-runs/TARGET/corpus, never
# into the committed corpus.
#   scripts/fuzz.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build/fuzz}
targets=(draw_box_blur read_walk_behind calculate_things read_scene)

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build"

runs=$build/fuzz-runs
pids=()
for target in "${targets[@]}"; do
    folder=$runs/$target
    mkdir -p "$folder/corpus"
    rm -f "$folder"/crash-* "$folder"/leak-* "$folder"/timeout-* "$folder"/oom-*
    "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=8192 -print_final_stats=1 -artifact_prefix="$folder/" \
        "$folder/corpus" "fuzz/corpus/$target" >"$folder/log" 2>&1 &
    pids+=($!)
done

failed=0
for index in "${!targets[@]}"; do
    target=${targets[$index]}
    folder=$runs/$target
    if wait "${pids[$index]}"; then
        status=passed
    else
        status=FAILED
        failed=1
    fi
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$folder/log")
    coverage=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$folder/log" | tail -1 || true)
    echo "fuzz $target: $status, ${executions:-?} executions, ${coverage:-no coverage line}"
    if [ "$status" = FAILED ]; then
        tail -40 "$folder/log"
        ls "$folder" | grep -E '^(crash|leak|timeout|oom)-' | sed "s|^|  input: $folder/|" || true
    fi
done
exit "$failed"
