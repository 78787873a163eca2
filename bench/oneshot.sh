#!/usr/bin/env bash
# Times a one-shot "sys info" process end to end (start, bind, exchange,
# print, exit) against the simulated controller on 127.0.0.1, and the same
# process without a controller (start-up and exit alone), N runs each.
# Usage: bench/oneshot.sh [N]   (builds the bench configuration first)
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-200}
bash scripts/build.sh bench zodiviz-x86_64 zodiviz-sim >/dev/null
tool=build/bench/zodiviz-x86_64
sim=build/bench/zodiviz-sim
ready=$(mktemp -u)
"$sim" --port 0 --ready-file "$ready" sim/scenarios/sata.scn >/dev/null &
simpid=$!
trap 'kill $simpid 2>/dev/null; wait $simpid 2>/dev/null; rm -f "$ready"' EXIT
for _ in $(seq 200); do [ -s "$ready" ] && break; sleep 0.02; done
port=$(cat "$ready")

median() { sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.0f", m}'; }
runs() {   # ARGS...: prints one duration in microseconds per run
    for _ in $(seq "$n"); do
        s=$(date +%s%N)
        "$tool" "$@" >/dev/null || true
        e=$(date +%s%N)
        echo $(((e - s) / 1000))
    done
}
with=$(runs curctrl=127.0.0.1 port="$port" sys info | median)
without=$(runs Q | median)
echo "one-shot sys info against the simulator: median ${with} us over $n runs"
echo "one-shot process start and exit alone (Q): median ${without} us over $n runs"
