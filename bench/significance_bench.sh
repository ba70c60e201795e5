#!/usr/bin/env bash
# The cost and the worth of weighing rules:
#   - 1,000,000 records x 15 columns, --max-length 3, with
#     --correction fdr --prune unproductive against the same run without;
#   - the planted-rule study at a larger size than the test's (records,
#     noise columns and seeds below).
# Usage: bench/significance_bench.sh [BUILD_DIR]   (default build-bench, Release)
# The first part is bench/significance_speed_bench.sh (processor times, the
# least of RUNS runs, default 3); LINGMINE_THREADS is passed on.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}

# It also builds what the study runs.
bench/significance_speed_bench.sh "$build"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 tests/mining/planted_rules.py "$build/lingmine" "$work/planted" \
  --records "${PLANTED_RECORDS:-20000}" --noise "${PLANTED_NOISE:-20}" \
  --seeds "${PLANTED_SEEDS:-20}"
