#!/usr/bin/env bash
# Peak resident memory of runs on a generated table read a block at a time:
# RECORDS x 15 columns (default 10,000,000: about 1 GB of text), a
# Linguistic run at full length and at --max-length 3, and two F-transform
# runs, each as bytes per cell beside the goal of 1.5 bytes a cell plus
# 128 MB; then the --max-length 3 and F-transform runs again under an
# address-space limit (ulimit -v) that a whole read does not fit, which must
# give the same reports; and
# the time of 1/4 of the records against the whole (linear scaling: at most
# 4.4 times).
# Usage: bench/stream_memory_bench.sh [BUILD_DIR]   (default build-bench, Release)
# WORK (default /work/tmp-stream) holds the table while the bench runs; it
# needs about 1.2 GB of disk and is emptied at the end. Processor times
# (user + system) are given beside the wall times: the machine may be busy.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
records=${RECORDS:-10000000}
columns=15
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLINGMINE_GUI=OFF \
  -DLINGMINE_TESTS=OFF >/dev/null
cmake --build "$build" -j 2 --target lingmine gen_data >/dev/null

work=${WORK:-/work/tmp-stream}/bench.$$
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
quarter=$((records / 4))
"$build/bench/gen_data" --records "$records" --columns "$columns" -o "$work/big.dat"
"$build/bench/gen_data" --records "$quarter" --columns "$columns" -o "$work/quarter.dat"
echo "table: $records x $columns, $(($(stat -c %s "$work/big.dat") >> 20)) MB of text"

cells=$((records * columns))
goal_kb=$(((cells * 3 / 2 + (128 << 20)) >> 10))
# Prints "wall cpu peak_kB" of one run, its report left in $work/$1.report.
measure() {
  local name=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$build/lingmine" "$@" \
    >"$work/$name.report" 2>"$work/$name.err" || { cat "$work/$name.err" >&2; return 1; }
  awk '{printf "%s %.2f %s\n", $1, $2 + $3, $4}' "$work/time"
}
show() {
  local name=$1 wall=$2 cpu=$3 peak=$4
  printf '%-22s run %6.2f s (processor %6.2f s), peak %5d MB = %.2f bytes/cell (goal %d MB)\n' \
    "$name" "$wall" "$cpu" $((peak >> 10)) "$(awk "BEGIN{print $peak * 1024 / $cells}")" \
    $((goal_kb >> 10))
}

# The first run writes the default variable file in one pass over the records.
read -r wall cpu peak < <(measure first "$work/big.dat" --quiet)
show "default contexts+run" "$wall" "$cpu" "$peak"
read -r wall cpu peak < <(measure full "$work/big.dat" --quiet)
show "full length" "$wall" "$cpu" "$peak"
read -r wall cpu peak < <(measure k3 "$work/big.dat" --quiet --max-length 3)
show "--max-length 3" "$wall" "$cpu" "$peak"
k3_cpu=$cpu

# F-transform: three antecedents of 10 nodes, the last column the succedent,
# over the contexts of the default variable file (their values kept between
# the passes); then five antecedents of 3 nodes (their values take 0.1 bytes
# a cell more than 1.5, kept within the 64 MB allowance; a larger table
# would read the file again).
awk -F': ' -v n="$columns" '{ role = NR == n ? -1 : (NR <= 3 ? 10 : 0)
                               printf "%s: %d: %s\n", $1, role, $3 }' "$work/big.var" >"$work/ft.var"
read -r wall cpu peak < <(measure ft "$work/big.dat" "$work/ft.var" --quiet --method ftransform -r 0.0001 -g 0.005)
show "F-transform" "$wall" "$cpu" "$peak"
awk -F': ' -v n="$columns" '{ role = NR == n ? -1 : (NR <= 5 ? 3 : 0)
                               printf "%s: %d: %s\n", $1, role, $3 }' "$work/big.var" >"$work/ft5.var"
read -r wall cpu peak < <(measure ft5 "$work/big.dat" "$work/ft5.var" --quiet --method ftransform -r 0.0001 -g 0.005)
show "F-transform, 5 antecedents" "$wall" "$cpu" "$peak"

# Under an address-space limit of 1.5 times the text, below what a whole read
# needs (the text and a float a value; it runs out of memory): the same
# reports.
limit_kb=$(($(stat -c %s "$work/big.dat") * 3 / 2 >> 10))
limited() {
  local name=$1
  shift
  if (ulimit -v "$limit_kb" && "$build/lingmine" "$@" >"$work/limited.report" 2>/dev/null) &&
    cmp -s "$work/limited.report" "$work/$name.report"; then
    echo "$name under ulimit -v $((limit_kb >> 10)) MB: the same report"
  else
    echo "$name under ulimit -v $((limit_kb >> 10)) MB: FAILED or a different report" >&2
  fi
}
limited k3 "$work/big.dat" --max-length 3
limited ft "$work/big.dat" "$work/ft.var" --quiet --method ftransform -r 0.0001 -g 0.005
limited ft5 "$work/big.dat" "$work/ft5.var" --quiet --method ftransform -r 0.0001 -g 0.005

# Scaling: a quarter of the records against all of them, same length.
measure quarter_first "$work/quarter.dat" --quiet >/dev/null
read -r wall cpu peak < <(measure quarter "$work/quarter.dat" --quiet --max-length 3)
printf -- '--max-length 3: %d records %.2f s, %d records %.2f s processor: %.2fx (goal at most 4.4x)\n' \
  "$quarter" "$cpu" "$records" "$k3_cpu" "$(awk "BEGIN{print $k3_cpu / $cpu}")"
