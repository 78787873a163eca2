#!/usr/bin/env bash
# Times a one-shot "vsf info" on a large SATA controller (128 RAID-set and
# 128 volume-set indexes, 32 drives, 32 volume sets) against the simulator,
# and checks it against the budget: at most twice (exchanges x measured
# round trip + process start).
# Usage: bench/vsfinfo.sh [N]   (builds the bench configuration first)
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-50}
bash scripts/build.sh bench zodiviz-x86_64 zodiviz-sim zv_bench_udp >/dev/null
tool=build/bench/zodiviz-x86_64
sim=build/bench/zodiviz-sim
. scripts/simlib.sh
zv_start_sim "$sim" bench/scenarios/vsf128.scn
port=$ZV_SIM_PORT

# Exchanges of the command itself (the debug dump shows one per exchange),
# plus the three of binding the controller (probe, identify, system info).
cmd=$("$tool" curctrl=127.0.0.1 port="$port" debugout=on vsf info | grep -c 'SendData:')
exchanges=$((cmd + 3))
rtt=$(build/bench/bench/zv_bench_udp 2000 | sed -n 's/^(a).*median \([0-9.]*\) us.*/\1/p')
start=$(zv_time_runs "$n" "$tool" Q | zv_median)
took=$(zv_time_runs "$n" "$tool" curctrl=127.0.0.1 port="$port" vsf info | zv_median)
budget=$(awk -v x="$exchanges" -v r="$rtt" -v s="$start" 'BEGIN {printf "%.0f", 2 * (x * r + s)}')
echo "vsf info: $exchanges exchanges, round trip ${rtt} us, process start ${start} us"
echo "vsf info one-shot: median ${took} us over $n runs; budget ${budget} us"
if [ "$took" -le "$budget" ]; then echo "within budget"; else echo "OVER BUDGET"; exit 1; fi
