#!/usr/bin/env bash
# Builds all configurations and runs every test:
#   x86_64 and i386 (the two shipped builds; i386 tests under qemu-i386),
#   asan (x86-64 under AddressSanitizer and UndefinedBehaviorSanitizer),
#   fuzz (a short fixed number of runs of every libFuzzer target).
# Ends with a pass/fail summary; exits non-zero when anything failed.
#
#   scripts/test.sh           the full run (what CI runs)
#   scripts/test.sh --quick   x86-64 only, for the edit-test loop: no other
#                             configuration is rebuilt, no fuzzing
set -uo pipefail
cd "$(dirname "$0")/.."
quick=0
case "${1:-}" in
    --quick) quick=1 ;;
    "") ;;
    *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac
bash scripts/deps.sh || { echo "could not install the build dependencies"; exit 1; }

total_pass=0
total_fail=0
total_skip=0
summary=()
fail_cfg=0

run_ctest() {   # CONFIG
    local cfg=$1 log="build/$1/ctest.log"
    if ! bash scripts/build.sh "$cfg" >"build-$cfg.log" 2>&1; then
        cat "build-$cfg.log" | tail -40
        summary+=("$cfg: BUILD FAILED (see build-$cfg.log)")
        fail_cfg=1
        return
    fi
    (cd "build/$cfg" && ctest --output-on-failure -j2 --timeout 300) >"$log" 2>&1
    local rc=$?
    local line pass fail
    line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$log" | tail -1)
    fail=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    local all=$(sed -E 's/.* tests failed out of ([0-9]+).*/\1/' <<<"$line")
    if [ -z "$line" ]; then fail=1; all=1; fi
    # Tests that skip themselves (the SG_IO supervisor cannot run under qemu).
    local skip
    skip=$(grep -cE '^[[:space:]]+[0-9]+ - .*\(Skipped\)' "$log" || true)
    pass=$((all - fail - skip))
    total_pass=$((total_pass + pass))
    total_fail=$((total_fail + fail))
    total_skip=$((total_skip + skip))
    if [ $rc -ne 0 ] || [ "$fail" -ne 0 ]; then
        grep -E -A30 'Failure|FAILED|\*\*\*' "$log" | head -150
        summary+=("$cfg: $pass passed, $fail failed, $skip skipped")
        fail_cfg=1
    else
        summary+=("$cfg: $pass passed, 0 failed, $skip skipped")
    fi
}

mkdir -p build
configs=(x86_64 i386 asan)
((quick)) && configs=(x86_64)
for cfg in "${configs[@]}"; do
    echo "== $cfg"
    run_ctest "$cfg"
done

run_fuzz() {
    echo "== fuzz (smoke runs)"
    if ! bash scripts/build.sh fuzz zv_fuzz_all >build-fuzz.log 2>&1; then
        tail -40 build-fuzz.log
        summary+=("fuzz: BUILD FAILED (see build-fuzz.log)")
        fail_cfg=1
        return
    fi
    local fp=0 ff=0 f
    for f in build/fuzz/fuzz/fuzz_*; do
        [ -x "$f" ] || continue
        if "$f" -runs="${ZV_FUZZ_RUNS:-20000}" -max_len=4096 >"$f.log" 2>&1; then
            fp=$((fp + 1))
        else
            ff=$((ff + 1)); tail -30 "$f.log"; echo "fuzz target $(basename "$f") FAILED"
        fi
    done
    total_pass=$((total_pass + fp)); total_fail=$((total_fail + ff))
    summary+=("fuzz: $fp passed, $ff failed")
    [ $ff -eq 0 ] || fail_cfg=1
}
((quick)) || run_fuzz

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
echo "$total_pass passed, $total_fail failed, $total_skip skipped"
if [ $fail_cfg -ne 0 ] || [ $total_fail -ne 0 ]; then
    echo "RESULT: FAIL"
    exit 1
fi
echo "RESULT: PASS"
