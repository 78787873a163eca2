#!/usr/bin/env bash
# Installs what is missing, builds the x86-64 tool and the simulated
# controller, starts the simulator on 127.0.0.1 and runs the tool's main job
# against it: the system information of the simulated controller.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh x86_64 zodiviz-x86_64 zodiviz-sim >/dev/null
tool=build/x86_64/zodiviz-x86_64
sim=build/x86_64/zodiviz-sim
port=${ZV_DEMO_PORT:-7890}
ready=$(mktemp)
rm -f "$ready"
"$sim" --port "$port" --ready-file "$ready" sim/scenarios/sata.scn &
simpid=$!
trap 'kill $simpid 2>/dev/null; wait $simpid 2>/dev/null; rm -f "$ready"' EXIT
for _ in $(seq 100); do [ -s "$ready" ] && break; sleep 0.05; done
echo "\$ $tool curctrl=127.0.0.1 port=$port sys info"
"$tool" curctrl=127.0.0.1 port="$port" sys info
