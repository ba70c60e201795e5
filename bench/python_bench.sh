#!/usr/bin/env bash
# Times the Python package: lingmine.mine on a 1M x 8 DataFrame against the
# command line's run minus its parse, its memory above the DataFrame, and
# lingmine.dask.mine on a LocalCluster of 2 worker processes with 8
# partitions of a 4M x 8 table against lingmine.mine.
# Usage: bench/python_bench.sh [BUILD_DIR]   (default build-bench-python, Release)
# Each figure is from the run of least processor time of RUNS (default 5):
# on a loaded machine wall times say more about the other processes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench-python}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLINGMINE_GUI=OFF \
  -DLINGMINE_TESTS=OFF -DLINGMINE_PYTHON=ON >/dev/null
cmake --build "$build" -j 2 --target lingmine gen_data parse_only _lingmine >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/gen_data" --records 1000000 --columns 8 -o "$work/m8.dat"
"$build/bench/gen_data" --records 4000000 --columns 8 -o "$work/l8.dat"
for data in m8 l8; do
  "$build/lingmine" "$work/$data.dat" --quiet >/dev/null 2>&1 || true # default variable file
done
/usr/bin/python3 bench/python_bench.py "$build" "$work/m8.dat" "$work/l8.dat" "${RUNS:-5}"
