#!/usr/bin/env bash
# Start-up cost of the tool, each figure a ratio measured in one run (the
# two commands alternate, the ratio is taken pair by pair, the median
# printed):
#   (a) one-shot "Q" on this host without controllers / a static "hello";
#   (b) one-shot "Q" on a simulated machine with a RAID controller, a SAS
#       adapter and 200 disks / the same machine without the disks, the
#       tool alone (timed inside the machine) with and without the procfs
#       tables of the SCSI generic driver, and the whole simulator run;
#       needs root (zodiviz-sgsim), skipped otherwise;
#   (c) peak resident memory of "vsf info" on the large controller of
#       bench/scenarios/vsf128.scn.
# Usage: bench/startup.sh [RUNS]   (builds the bench configuration first)
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-40}
bash scripts/build.sh bench zodiviz-x86_64 zodiviz-sim zodiviz-sgsim zv_bench_spawn zv_bench_hello >/dev/null
b=build/bench
tool=$b/zodiviz-x86_64
spawn=$b/bench/zv_bench_spawn

echo "(a) start-up without controllers: A = $tool Q, B = static hello"
"$spawn" -n "$n" -- "$tool" Q --vs "$b/bench/zv_bench_hello"

if [ "$(id -u)" = 0 ]; then
    # The controllers come first, so that both machines give the same two
    # controllers in the same places of the SCSI device list.
    small=(--raid 0 --sas 1)
    disks=()
    for i in $(seq 2 201); do disks+=(--disk "$i"); done
    echo
    echo "(b) start-up on a simulated machine: A = RAID controller + SAS adapter + 200 disks, B = the two devices alone"
    echo "    the tool alone, the kernel showing the SCSI generic tables in /proc/scsi/sg:"
    "$spawn" -n "$n" --inner -- "$b/zodiviz-sgsim" --procfs "${small[@]}" "${disks[@]}" -- "$spawn" --once -- "$tool" Q \
        --vs "$b/zodiviz-sgsim" --procfs "${small[@]}" -- "$spawn" --once -- "$tool" Q
    echo "    the tool alone, a kernel without /proc/scsi (sysfs only):"
    "$spawn" -n "$n" --inner -- "$b/zodiviz-sgsim" "${small[@]}" "${disks[@]}" -- "$spawn" --once -- "$tool" Q \
        --vs "$b/zodiviz-sgsim" "${small[@]}" -- "$spawn" --once -- "$tool" Q
    echo "    the whole simulator run (machine set-up included, sysfs only):"
    "$spawn" -n "$n" -- "$b/zodiviz-sgsim" "${small[@]}" "${disks[@]}" -- "$tool" Q \
        --vs "$b/zodiviz-sgsim" "${small[@]}" -- "$tool" Q
else
    echo
    echo "(b) skipped: the simulated machine needs root"
fi

. scripts/simlib.sh
zv_start_sim "$b/zodiviz-sim" bench/scenarios/vsf128.scn
echo
echo "(c) vsf info on the controller of bench/scenarios/vsf128.scn:"
"$spawn" -n 10 -- "$tool" curctrl=127.0.0.1 port="$ZV_SIM_PORT" vsf info
