#!/usr/bin/env bash
# Runs every fuzz target for a given time each, niced, starting from its
# seed corpus in fuzz/corpus/<target>/ (left untouched: new inputs go to a
# work folder), and writes executions, coverage and crashes per target into
# docs/reliability.md. Crash inputs are kept in build/fuzz/crashes/.
#
#   scripts/fuzz_campaign.sh SECONDS [TARGET...]    (default: every target)
#   ZV_FUZZ_PARALLEL=N   targets run at once (default 2)
set -uo pipefail
cd "$(dirname "$0")/.."
secs=${1:?usage: scripts/fuzz_campaign.sh SECONDS [TARGET...]}
shift
bash scripts/build.sh fuzz zv_fuzz_all >build-fuzz.log 2>&1 || { tail -30 build-fuzz.log; exit 1; }
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in build/fuzz/fuzz/fuzz_*; do [ -x "$f" ] && targets+=("$(basename "$f")"); done
fi
work=build/fuzz/campaign
crashes=build/fuzz/crashes
mkdir -p "$work" "$crashes"
rows=$work/rows
: >"$rows"

run_one() {
    local t=$1 dir=$work/$1
    mkdir -p "$dir/corpus"
    local seeds=()
    [ -d "fuzz/corpus/$t" ] && seeds=("fuzz/corpus/$t")
    nice -n 19 "build/fuzz/fuzz/$t" -max_total_time="$secs" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$crashes/$t-" "$dir/corpus" "${seeds[@]}" >"$dir/log" 2>&1
    local runs cov ft corp n
    runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$dir/log" | tail -1)
    cov=$(grep -oE 'cov: [0-9]+' "$dir/log" | tail -1 | awk '{print $2}')
    ft=$(grep -oE 'ft: [0-9]+' "$dir/log" | tail -1 | awk '{print $2}')
    corp=$(grep -oE 'corp: [0-9]+' "$dir/log" | tail -1 | awk '{print $2}')
    n=$(ls "$crashes" | grep -c "^$t-" || true)
    echo "$t|${runs:-0}|${cov:-?}|${ft:-?}|${corp:-?}|$n|$secs" >>"$rows"
}

par=${ZV_FUZZ_PARALLEL:-2}
for t in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$par" ]; do sleep 1; done
    run_one "$t" &
done
wait
python3 scripts/reliability_doc.py fuzz "$rows" docs/reliability.md "$secs"
cat "$rows"
! grep -qE '\|[1-9][0-9]*\|[0-9]+$' "$rows"
