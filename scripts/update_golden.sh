#!/usr/bin/env bash
# Regenerates the golden files under tests/golden/ from the program's real
# output: builds the x86_64 configuration's test programs that compare
# golden files and runs their golden tests with ZV_UPDATE_GOLDEN=1, which
# makes every comparison write what the program printed in place of the
# file. Review `git diff tests/golden` before committing: a change there is
# a change of the program's output.
# Usage: scripts/update_golden.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh x86_64 zv_e2e_tests zv_commands_tests
for t in help/sata help/sas help/interface1 help/interface2 help/interface3 help/no_composite help/fibre \
         help/no_controller help/extended help/sas_adapter; do
    mkdir -p "tests/golden/$t"
done
ZV_UPDATE_GOLDEN=1 build/x86_64/tests/zv_e2e_tests --gtest_filter='HelpGolden*'
ZV_UPDATE_GOLDEN=1 build/x86_64/tests/zv_commands_tests --gtest_filter='HelpGolden*'
git status --short tests/golden
