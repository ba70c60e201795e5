#!/usr/bin/env bash
# Times whole lingmine runs on generated data and checks the figures:
#   - 1,000,000 records x 8 columns, range All, implicational, default
#     parameters: the whole run (both rule base files included) in at most
#     3 s, and at most 5 times the time of merely reading and converting the
#     file (read benchmark: whole file, scan, read, column ranges);
#   - 4 times the records in at most 4.6 times that run's time;
#   - peak memory of the run at most 4 times the data file's size.
# Usage: bench/run_bench.sh [BUILD_DIR]   (default build-bench, Release)
# Each time is the best of RUNS runs (default 3). Exit status 1 when a figure
# is missed. Wall times need an otherwise idle machine; the processor time of
# each run is shown as well.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${RUNS:-3}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLINGMINE_GUI=OFF >/dev/null
cmake --build "$build" -j 2 --target lingmine gen_data read_data_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/best_of.sh
source bench/best_of.sh

read_time() {
  LINGMINE_READ_BENCH_DATA=$1 "$build/bench/read_data_bench" \
    --benchmark_filter=BM_ReadWholeFileScanAndRead --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys
d=json.load(sys.stdin)
b=[x for x in d["benchmarks"] if x.get("aggregate_name")=="median"][0]
print(b["real_time"]/1000.0)'
}

status=0
check() { # name value limit
  if awk "BEGIN{exit !($2 <= $3)}"; then
    printf '  %-44s %8s  (limit %s)  ok\n' "$1" "$2" "$3"
  else
    printf '  %-44s %8s  (limit %s)  MISSED\n' "$1" "$2" "$3"
    status=1
  fi
}

declare -A run_time
for records in 1000000 4000000; do
  data="$work/m$records.dat"
  "$build/bench/gen_data" --records "$records" --columns 8 -o "$data"
  # the default variable file, written once before the timed runs
  "$build/lingmine" "$data" --quiet >/dev/null 2>&1
  size_kb=$(( $(stat -c %s "$data") / 1024 ))
  read -r t cpu peak < <(best_of "$build/lingmine" "$data" --quiet)
  run_time[$records]=$t
  echo "$records records x 8 columns: file $((size_kb / 1024)) MB"
  echo "  lingmine run: ${t} s (processor ${cpu} s), peak memory $((peak / 1024)) MB"
  if [ "$records" = 1000000 ]; then
    r=$(read_time "$data")
    echo "  reading and converting alone: ${r} s"
    check "whole run (s)" "$t" 3
    check "whole run / reading" "$(awk "BEGIN{printf \"%.2f\", $t / $r}")" 5
  fi
  check "peak memory / file size" "$(awk "BEGIN{printf \"%.2f\", $peak / $size_kb}")" 4
done
check "4x records / 1x records (time)" \
  "$(awk "BEGIN{printf \"%.2f\", ${run_time[4000000]} / ${run_time[1000000]}}")" 4.6
exit $status
