#!/usr/bin/env bash
# Runs every fuzz target, niced, starting from its seed corpus in
# fuzz/corpus/<target>/ (left untouched: new inputs go to a work folder),
# and writes executions, coverage and crashes per target into
# docs/reliability.md. Crash inputs are kept in build/fuzz/crashes/ (with
# libFuzzer's slow-unit reports, which do not count as crashes).
#
#   scripts/fuzz_campaign.sh SECONDS [TARGET...]          each target for SECONDS
#   scripts/fuzz_campaign.sh --runs N SECONDS [TARGET...] each target until it has
#                                                         run N inputs, SECONDS at most
#   ZV_FUZZ_PARALLEL=N   targets run at once (default 2)
#   ZV_FUZZ_NOBUILD=1    run the programs already built
#
# Each target's figures are kept in build/fuzz/campaign/<target>/row, so a
# campaign run in parts (fast targets first, slow ones later) ends in one
# table: the table holds the last figures of every target run so far.
set -uo pipefail
cd "$(dirname "$0")/.."
usage="usage: scripts/fuzz_campaign.sh [--runs N] SECONDS [TARGET...]"
runs_goal=0
if [ "${1:-}" = "--runs" ]; then
    runs_goal=${2:?$usage}
    shift 2
fi
secs=${1:?$usage}
shift
case "$runs_goal$secs" in *[!0-9]*) echo "$usage" >&2; exit 2 ;; esac
if [ "${ZV_FUZZ_NOBUILD:-0}" != 1 ]; then
    bash scripts/build.sh fuzz zv_fuzz_all >build-fuzz.log 2>&1 || { tail -30 build-fuzz.log; exit 1; }
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in build/fuzz/fuzz/fuzz_*; do [ -x "$f" ] && targets+=("$(basename "$f")"); done
fi
work=build/fuzz/campaign
crashes=build/fuzz/crashes
mkdir -p "$work" "$crashes"

run_one() {
    local t=$1 dir=$work/$1
    mkdir -p "$dir/corpus"
    local seeds=() limit=()
    [ -d "fuzz/corpus/$t" ] && seeds=("fuzz/corpus/$t")
    [ "$runs_goal" -gt 0 ] && limit=(-runs="$runs_goal")
    local start end
    start=$(date +%s)
    nice -n 19 "build/fuzz/fuzz/$t" "${limit[@]}" -max_total_time="$secs" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$crashes/$t-" "$dir/corpus" "${seeds[@]}" >"$dir/log" 2>&1
    end=$(date +%s)
    local runs cov ft corp n
    runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$dir/log" | tail -1)
    cov=$(grep -oE 'cov: [0-9]+' "$dir/log" | tail -1 | awk '{print $2}')
    ft=$(grep -oE 'ft: [0-9]+' "$dir/log" | tail -1 | awk '{print $2}')
    corp=$(grep -oE 'corp: [0-9]+' "$dir/log" | tail -1 | awk '{print $2}')
    # Crashes, leaks, time-outs and running out of memory; a slow-unit file
    # (an input that took over ten seconds of wall-clock time, as any input
    # does while the process is stopped) is a report, not a failure.
    n=$(ls "$crashes" | grep -cE "^$t-(crash|leak|timeout|oom)-" || true)
    echo "$t|${runs:-0}|${cov:-?}|${ft:-?}|${corp:-?}|$n|$((end - start))" >"$dir/row"
}

par=${ZV_FUZZ_PARALLEL:-2}
for t in "${targets[@]}"; do
    [ -x "build/fuzz/fuzz/$t" ] || { echo "no such target: $t" >&2; exit 2; }
    while [ "$(jobs -rp | wc -l)" -ge "$par" ]; do sleep 1; done
    run_one "$t" &
done
wait
rows=$work/rows
cat "$work"/*/row >"$rows" 2>/dev/null
python3 scripts/reliability_doc.py fuzz "$rows" docs/reliability.md "$secs" "$runs_goal"
cat "$rows"
! grep -qE '\|[1-9][0-9]*\|[0-9]+$' "$rows"
