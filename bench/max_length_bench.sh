#!/usr/bin/env bash
# Times whole lingmine runs against the yardstick of reading and converting
# the same file on one core (bench/parse_only, fast_float):
#   - 1,000,000 records x 8 columns, no maximum condition length (today's run),
#     again and as a first run (the rule bases beside the data written anew);
#   - 1,000,000 records x 15 columns (14 antecedents), --max-length 3;
#   - the same with 2,000,000 records (growth in records);
#   - peak resident memory against the data file's size.
# Usage: bench/max_length_bench.sh [BUILD_DIR]   (default build-bench, Release)
# Each time is the best of RUNS runs (default 2); LINGMINE_THREADS is passed
# on. Wall times need an otherwise idle machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${RUNS:-2}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLINGMINE_GUI=OFF \
  -DLINGMINE_TESTS=OFF >/dev/null
cmake --build "$build" -j 2 --target lingmine gen_data parse_only >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/best_of.sh
source bench/best_of.sh

parse_time() { # best parse-only seconds of a file
  local best=""
  for _ in $(seq "$runs"); do
    t=$("$build/bench/parse_only" "$1" | awk '{print $1}')
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
  done
  echo "$best"
}

report() { # name data extra-args...
  local name=$1 data=$2
  shift 2
  local size_kb=$(( $(stat -c %s "$data") / 1024 ))
  local p t cpu peak
  p=$(parse_time "$data")
  read -r t cpu peak < <(best_of "$build/lingmine" "$data" --quiet "$@")
  printf '%s: file %d MB; parse-only %s s; run %s s (processor %s s), run / parse %.2f; peak %d MB, peak / file %.2f\n' \
    "$name" $((size_kb / 1024)) "$p" "$t" "$cpu" "$(awk "BEGIN{print $t / $p}")" \
    $((peak / 1024)) "$(awk "BEGIN{print $peak / $size_kb}")"
}

"$build/bench/gen_data" --records 1000000 --columns 8 -o "$work/m8.dat"
"$build/lingmine" "$work/m8.dat" --quiet >/dev/null 2>&1 || true # default variable file
report "1M x 8, full length" "$work/m8.dat"
# A run on data whose rule bases are not there yet writes them in full;
# later runs on the same data find them holding the same text.
before_each="rm -f '$work/m8.rb' '$work/m82.rb'" report "1M x 8, full length, first run" \
  "$work/m8.dat"

for records in 1000000 2000000; do
  "$build/bench/gen_data" --records "$records" --columns 15 -o "$work/w$records.dat"
  "$build/lingmine" "$work/w$records.dat" --quiet --max-length 1 >/dev/null 2>&1 || true
  report "$((records / 1000000))M x 15, --max-length 3" "$work/w$records.dat" --max-length 3
done
