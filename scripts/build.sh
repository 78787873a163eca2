#!/usr/bin/env bash
# Configures and builds one configuration: x86_64, i386, asan or fuzz.
# Usage: scripts/build.sh CONFIG [cmake-target...]
set -euo pipefail
cd "$(dirname "$0")/.."
cfg=${1:?usage: scripts/build.sh x86_64|i386|asan|fuzz|bench [target...]}
shift || true
jobs=${ZV_JOBS:-2}
case "$cfg" in
    x86_64) opts=() ;;
    i386)   opts=(-DZV_M32=ON) ;;
    asan)   opts=(-DZV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
    fuzz)   opts=(-DZV_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
    bench)  opts=(-DZV_BENCH=ON -DZV_TESTS=OFF -DCMAKE_BUILD_TYPE=Release) ;;
    *) echo "unknown configuration: $cfg" >&2; exit 2 ;;
esac
# A compiler cache, where the machine has one, makes rebuilds cheap.
if command -v ccache >/dev/null 2>&1; then
    opts+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "build/$cfg" "${opts[@]}" >/dev/null
if (($#)); then
    cmake --build "build/$cfg" -j"$jobs" --target "$@"
else
    cmake --build "build/$cfg" -j"$jobs"
fi
