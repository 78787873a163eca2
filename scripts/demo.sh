#!/usr/bin/env bash
# Installs what is missing, builds the x86-64 tool and the simulators, and
# runs the tool's main job against the bundled simulated controller:
#   1. one-shot "sys info" of a simulated controller reached over UDP on
#      127.0.0.1 (works everywhere);
#   2. where the machine allows it (root, a terminal on standard input), the
#      interactive shell on a simulated machine with two local RAID
#      controllers and one SAS adapter behind /dev/sgN.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The build's own progress lines go to standard error, so that a person sees
# it working and standard output keeps the tool's answers only.
if [ ! -x build/x86_64/zodiviz-x86_64 ]; then
    echo "Building the tool and the simulators: the first build takes about two" >&2
    echo "minutes on two cores; later runs rebuild only what changed." >&2
fi
start=$SECONDS
bash scripts/build.sh x86_64 zodiviz-x86_64 zodiviz-sim zodiviz-sgsim >&2
echo "Built in $((SECONDS - start)) s." >&2
tool=build/x86_64/zodiviz-x86_64
sim=build/x86_64/zodiviz-sim
sgsim=build/x86_64/zodiviz-sgsim

. scripts/simlib.sh
zv_start_sim "$sim" sim/scenarios/sata.scn
port=$ZV_SIM_PORT
echo "\$ $tool curctrl=127.0.0.1 port=$port sys info"
"$tool" curctrl=127.0.0.1 port="$port" sys info

if [ "$(id -u)" = 0 ] && [ -t 0 ]; then
    echo
    echo "Interactive shell on a simulated machine (RAID controllers on sg2 and sg5,"
    echo "a SAS adapter on sg6). Try: main, sys info, rsf info, set curctrl=2; exit leaves."
    read -r -p "Press Enter to start it (Ctrl-C to skip) " _
    "$sgsim" -- "$tool"
else
    echo
    echo "(The interactive shell with simulated local controllers needs root and a"
    echo " terminal: sudo $sgsim -- $tool)"
fi
