#!/usr/bin/env bash
# The cost and the worth of weighing rules:
#   - 1,000,000 records x 15 columns, --max-length 3, with
#     --correction fdr --prune unproductive against the same run without;
#   - the planted-rule study at a larger size than the test's (records,
#     noise columns and seeds below).
# Usage: bench/significance_bench.sh [BUILD_DIR]   (default build-bench, Release)
# Each time is the best of RUNS runs (default 2); LINGMINE_THREADS is passed
# on. Wall times need an otherwise idle machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${RUNS:-2}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLINGMINE_GUI=OFF \
  -DLINGMINE_TESTS=OFF >/dev/null
cmake --build "$build" -j 2 --target lingmine gen_data >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/best_of.sh
source bench/best_of.sh

"$build/bench/gen_data" --records 1000000 --columns 15 -o "$work/w.dat"
"$build/lingmine" "$work/w.dat" --quiet --max-length 1 >/dev/null 2>&1 || true
read -r plain plain_cpu _ < <(best_of "$build/lingmine" "$work/w.dat" --quiet --max-length 3)
read -r weighed weighed_cpu _ < <(best_of "$build/lingmine" "$work/w.dat" --quiet --max-length 3 \
  --correction fdr --prune unproductive)
printf '1M x 15, --max-length 3: %s s (processor %s s); with --correction fdr --prune unproductive %s s (processor %s s); ratio %.3f\n' \
  "$plain" "$plain_cpu" "$weighed" "$weighed_cpu" "$(awk "BEGIN{print $weighed / $plain}")"
"$build/lingmine" "$work/w.dat" --quiet --max-length 3 --correction fdr --prune unproductive |
  grep -E '^(Multiple testing|Found|Number of tested)'

/usr/bin/python3 tests/mining/planted_rules.py "$build/lingmine" "$work/planted" \
  --records "${PLANTED_RECORDS:-20000}" --noise "${PLANTED_NOISE:-20}" \
  --seeds "${PLANTED_SEEDS:-20}"
