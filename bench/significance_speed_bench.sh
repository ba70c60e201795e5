#!/usr/bin/env bash
# The processor time that weighing rules adds: 1,000,000 records x 15
# columns, --max-length 3, with --correction fdr --prune unproductive against
# the same run without. Each figure is the least processor time (user +
# system) of RUNS runs (default 3), which a loaded machine disturbs less than
# wall time; the ratio is of those. LINGMINE_THREADS is passed on.
# Usage: bench/significance_speed_bench.sh [BUILD_DIR]   (default build-bench, Release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${RUNS:-3}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLINGMINE_GUI=OFF \
  -DLINGMINE_TESTS=OFF >/dev/null
cmake --build "$build" -j 2 --target lingmine gen_data >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints the least processor time of $runs runs of COMMAND... and the peak
# resident size in kB over them.
least_cpu() {
  local least="" peak=0 u s m
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" >/dev/null 2>"$work/err" || {
      cat "$work/err" >&2
      return 1
    }
    read -r u s m <"$work/time"
    local cpu
    cpu=$(awk "BEGIN{printf \"%.2f\", $u + $s}")
    if [ -z "$least" ] || awk "BEGIN{exit !($cpu < $least)}"; then least=$cpu; fi
    [ "$m" -gt "$peak" ] && peak=$m
  done
  echo "$least $peak"
}

"$build/bench/gen_data" --records 1000000 --columns 15 -o "$work/w.dat"
# Writes the variable file, so that both runs read the same one.
"$build/lingmine" "$work/w.dat" --quiet --max-length 1 >/dev/null 2>&1 || true
read -r plain plain_kb < <(least_cpu "$build/lingmine" "$work/w.dat" --quiet --max-length 3)
read -r weighed weighed_kb < <(least_cpu "$build/lingmine" "$work/w.dat" --quiet --max-length 3 \
  --correction fdr --prune unproductive)
printf '1M x 15, --max-length 3, processor time (least of %s): %s s (peak %s kB); with --correction fdr --prune unproductive %s s (peak %s kB); ratio %.3f\n' \
  "$runs" "$plain" "$plain_kb" "$weighed" "$weighed_kb" "$(awk "BEGIN{print $weighed / $plain}")"
"$build/lingmine" "$work/w.dat" --quiet --max-length 3 --correction fdr --prune unproductive |
  grep -E '^(Multiple testing|Found|Number of tested)'
