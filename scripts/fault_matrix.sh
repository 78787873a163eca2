#!/usr/bin/env bash
# Runs the whole fault matrix (every command family against every fault,
# over UDP and, as root on a native build, through the driver pass-through)
# and writes its table into docs/reliability.md. CI runs only a slice of it
# (the cells ctest lists); this runs them all, in parallel shards, niced.
#
#   scripts/fault_matrix.sh [CONFIG] [LINKS]
#       CONFIG: x86_64 (default), i386 or asan
#       LINKS:  all (default), or a comma list of udp, pass (the RAID
#               controller's driver) and sas (the SAS adapter's driver); a
#               part of the matrix leaves docs/reliability.md alone and keeps
#               its rows in build/CONFIG/matrix-rows.txt only
#   ZV_MATRIX_SHARDS=N                   shards run at once (default 8; most
#                                        cells wait for a time-out, not the CPU)
set -uo pipefail
cd "$(dirname "$0")/.."
cfg=${1:-x86_64}
links=${2:-all}
filter=
if [ "$links" = all ]; then
    filter='Cells/FaultMatrix.*'
else
    IFS=, read -ra parts <<<"$links"
    for l in "${parts[@]}"; do
        case "$l" in
            udp) filter+="${filter:+:}Cells/FaultMatrix.Cell/Udp_*" ;;
            pass) filter+="${filter:+:}Cells/FaultMatrix.Cell/Pass_*" ;;
            sas) filter+="${filter:+:}Cells/FaultMatrix.Cell/Sas_*" ;;
            *) echo "unknown link: $l (udp, pass, sas or all)" >&2; exit 2 ;;
        esac
    done
fi
shards=${ZV_MATRIX_SHARDS:-8}
bash scripts/build.sh "$cfg" zv_reliability_tests >"build-$cfg-matrix.log" 2>&1 || {
    tail -30 "build-$cfg-matrix.log"; echo "build failed"; exit 1; }
bin=build/$cfg/tests/zv_reliability_tests
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
start=$(date +%s)
for ((i = 0; i < shards; i++)); do
    ZV_FULL_MATRIX=1 ZV_MATRIX_OUT="$work/rows" GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i \
        nice -n 10 "$bin" --gtest_filter="$filter" >"$work/shard$i.log" 2>&1 &
done
wait
took=$(($(date +%s) - start))
[ -s "$work/rows" ] || { cat "$work"/shard*.log | tail -40; echo "no cell ran"; exit 1; }
cp "$work/rows" "build/$cfg/matrix-rows.txt"
fails=$(grep -c '|FAIL|' "$work/rows" || true)
if [ "$links" = all ]; then
    python3 scripts/reliability_doc.py matrix "$work/rows" docs/reliability.md "$cfg" "$took"
    echo "$(wc -l <"$work/rows") cells, $fails failed, ${took} s; table in docs/reliability.md"
else
    grep '|FAIL|' "$work/rows" || true
    echo "$(wc -l <"$work/rows") cells ($links), $fails failed, ${took} s; rows in build/$cfg/matrix-rows.txt"
fi
[ "$fails" -eq 0 ]
