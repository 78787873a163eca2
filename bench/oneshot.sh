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
. scripts/simlib.sh
zv_start_sim "$sim" sim/scenarios/sata.scn
port=$ZV_SIM_PORT

with=$(zv_time_runs "$n" "$tool" curctrl=127.0.0.1 port="$port" sys info | zv_median)
without=$(zv_time_runs "$n" "$tool" Q | zv_median)
echo "one-shot sys info against the simulator: median ${with} us over $n runs"
echo "one-shot process start and exit alone (Q): median ${without} us over $n runs"
