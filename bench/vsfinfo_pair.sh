#!/usr/bin/env bash
# The cost of a one-shot "vsf info" on the large controller of
# bench/scenarios/vsf128.scn against its yardstick: a minimal static client
# (bench/replay.c) that sends the same request frames to the same simulator
# and waits for each reply. Both are timed as whole processes, start and exit
# included, A B A B ... (bench/spawn.cpp); the ratio is taken pair by pair
# and its median printed. Then again with one core kept busy by a
# lowest-priority loop.
#
# The frames are the tool's own: one run of the tool through the client's
# relay mode records every request it sends (binding the controller
# included) and how many datagrams answered each. The replay must get as
# many answers back, else the script stops.
# Usage: bench/vsfinfo_pair.sh [RUNS]   (builds the bench configuration first)
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-200}
bash scripts/build.sh bench zodiviz-x86_64 zodiviz-sim zv_bench_spawn zv_bench_replay >/dev/null
b=build/bench
# ZV_BENCH_TOOL times another build of the tool against the same yardstick.
tool=${ZV_BENCH_TOOL:-$b/zodiviz-x86_64}
replay=$b/bench/zv_bench_replay
spawn=$b/bench/zv_bench_spawn
. scripts/simlib.sh
zv_start_sim "$b/zodiviz-sim" bench/scenarios/vsf128.scn
port=$ZV_SIM_PORT

work=$(mktemp -d)
busy=
cleanup() {
    [ -n "$busy" ] && kill "$busy" 2>/dev/null
    kill "$ZV_SIM_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work" "$ZV_SIM_READY"
}
trap cleanup EXIT

"$replay" record "$work/frames" "$port" "$work/relay" >"$work/recorded" &
relay=$!
for _ in $(seq 250); do [ -s "$work/relay" ] && break; sleep 0.02; done
"$tool" curctrl=127.0.0.1 port="$(cat "$work/relay")" vsf info >"$work/through-relay"
wait "$relay"
"$tool" curctrl=127.0.0.1 port="$port" vsf info >"$work/direct"
cmp -s "$work/through-relay" "$work/direct" || { echo "the relay changed the tool's output" >&2; exit 1; }
recorded=$(cat "$work/recorded")
replayed=$("$replay" "$work/frames" "$port")
echo "recorded from the tool: $recorded; replayed: $replayed"
[ "$recorded" = "$replayed" ] || { echo "the replay did not get the same replies" >&2; exit 1; }

pair() {
    "$spawn" -n "$n" -- "$tool" curctrl=127.0.0.1 port="$port" vsf info --vs "$replay" "$work/frames" "$port"
}

echo
echo "idle: A = one-shot vsf info, B = the replay client ($n pairs)"
pair

# One core busy: a loop at the lowest priority, pinned to the first core.
taskset -c 0 nice -n 19 sh -c 'while :; do :; done' &
busy=$!
echo
echo "one core busy: A = one-shot vsf info, B = the replay client ($n pairs)"
pair
