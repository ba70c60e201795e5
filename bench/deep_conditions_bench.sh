#!/usr/bin/env bash
# Times deep conditions against the yardstick of reading and converting the
# same file on one core (bench/parse_only): 1,000,000 records x 15 columns
# (14 antecedents) at -r 0.001 -g 0.5 with --max-length 4 and 5, each also on
# one thread (LINGMINE_THREADS=1) to show what the second core gives, and
# checks that 1, 2 and 5 threads give the same report.
# Usage: bench/deep_conditions_bench.sh [BUILD_DIR]   (default build-bench, Release)
# Each time is the best of RUNS runs (default 2); wall times need an otherwise
# idle machine, the processor times (user + system) less so.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${RUNS:-2}
records=${RECORDS:-1000000}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLINGMINE_GUI=OFF \
  -DLINGMINE_TESTS=OFF >/dev/null
cmake --build "$build" -j 2 --target lingmine gen_data parse_only >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/best_of.sh
source bench/best_of.sh

"$build/bench/gen_data" --records "$records" --columns 15 -o "$work/w.dat"
"$build/lingmine" "$work/w.dat" --quiet --max-length 1 >/dev/null 2>&1 || true # variable file
parse=""
for _ in $(seq "$runs"); do
  t=$("$build/bench/parse_only" "$work/w.dat" | awk '{print $1}')
  if [ -z "$parse" ] || awk "BEGIN{exit !($t < $parse)}"; then parse=$t; fi
done
echo "parse-only (one core): $parse s"

for length in 4 5; do
  read -r t cpu peak < <(best_of "$build/lingmine" "$work/w.dat" --quiet -r 0.001 -g 0.5 \
    --max-length "$length")
  printf -- '--max-length %d: run %s s (processor %s s), run / parse %.2f; peak %d MB\n' \
    "$length" "$t" "$cpu" "$(awk "BEGIN{print $t / $parse}")" $((peak / 1024))
  # The same run on one thread: how much of the work the second core takes.
  read -r t1 cpu1 _ < <(LINGMINE_THREADS=1 best_of "$build/lingmine" "$work/w.dat" --quiet \
    -r 0.001 -g 0.5 --max-length "$length")
  printf '  one thread: run %s s (processor %s s); two threads run %.2fx faster for %.2fx the processor time\n' \
    "$t1" "$cpu1" "$(awk "BEGIN{print $t1 / $t}")" "$(awk "BEGIN{print $cpu / $cpu1}")"
  for threads in 1 2 5; do
    LINGMINE_THREADS=$threads "$build/lingmine" "$work/w.dat" -r 0.001 -g 0.5 \
      --max-length "$length" >"$work/report$threads" 2>/dev/null
  done
  if cmp -s "$work/report1" "$work/report2" && cmp -s "$work/report1" "$work/report5"; then
    echo "  1, 2 and 5 threads: the same report"
  else
    echo "  1, 2 and 5 threads: reports DIFFER" >&2
    exit 1
  fi
done
