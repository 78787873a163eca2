#!/usr/bin/env bash
# Builds the Debian packages of both architectures:
#   zodiviz_<version>_amd64.deb and zodiviz-sim_<version>_amd64.deb from the
#   x86-64 build, zodiviz_<version>_i386.deb and zodiviz-sim_<version>_i386.deb
#   from the i386 build (static -m32 programs).
# Only the programs, the completion and the manual pages are built, not the
# tests. Usage: scripts/package.sh [FOLDER]   (default build/packages)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/packages}
bash scripts/deps.sh
mkdir -p "$out"
out=$(cd "$out" && pwd)
for cfg in x86_64 i386; do
    echo "== $cfg"
    bash scripts/build.sh "$cfg" "zodiviz-$cfg" zodiviz-sim zodiviz-sgsim zv_dist >/dev/null
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    (cd "build/$cfg" && cpack --config CPackConfig.cmake -B "$work" >/dev/null)
    mv "$work"/*.deb "$out"/
    rm -rf "$work"
    trap - EXIT
done
ls -1 "$out"/*.deb
