#!/usr/bin/env bash
# Times runs on a table in a database against the local run on the same rows:
# 1,000,000 records x 8 columns (bench/gen_data), in PostgreSQL (a scratch
# server, loaded with COPY) and in SQLite, full length and --max-length 3.
# Prints the wall time (best of RUNS, default 3), the processor time of
# lingmine itself and the bytes that reached it: the data file for the local
# run, the count table's values for the database runs.
# Usage: bench/db_bench.sh [BUILD_DIR]   (default build-bench, Release)
# RECORDS sets the table's length (default 1000000); BEFORE=PATH also times
# the database runs of another lingmine binary (e.g. an older build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${RUNS:-3}
records=${RECORDS:-1000000}

# NO_BUILD=1 takes the build folder as it is.
if [ -z "${NO_BUILD:-}" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLINGMINE_GUI=OFF >/dev/null
  cmake --build "$build" -j 2 --target lingmine gen_data >/dev/null
fi

work=$(mktemp -d)
# shellcheck source=tests/db/scratch_server.sh
source tests/db/scratch_server.sh
trap 'scratch_server_stop; rm -rf "$work"' EXIT
# shellcheck source=bench/best_of.sh
source bench/best_of.sh

"$build/bench/gen_data" --records "$records" --columns 8 --csv -o "$work/big.csv"
scratch_server_start
start=$(date +%s.%N)
scratch_load_csv big "$work/big.csv"
echo "  PostgreSQL COPY load: $(awk "BEGIN{printf \"%.2f\", $(date +%s.%N) - $start}") s"
/usr/bin/time -f "  SQLite load: %e s" /usr/bin/python3 tests/db/load_sqlite.py "$work/big.db" \
  "big=$work/big.csv"
# The default variable file of the local run serves all runs.
"$build/lingmine" "$work/big.csv" "$work/big.var" --quiet >/dev/null 2>&1
cp "$work/big.var" "$work/big-db.var"

binaries=("$build/lingmine")
[ -n "${BEFORE:-}" ] && binaries+=("$BEFORE")
printf '%-34s %8s %8s %12s %10s %10s\n' run wall_s cpu_s bytes rows peak_kB
for k in full 3; do
  opts=(--quiet)
  [ "$k" != full ] && opts+=(--max-length "$k")
  read -r t c m < <(best_of "$build/lingmine" "$work/big.csv" "$work/big.var" "${opts[@]}")
  printf '%-34s %8s %8s %12s %10s %10s\n' "local, $k" "$t" "$c" "$(stat -c %s "$work/big.csv")" \
    "$records" "$m"
  for source in "postgresql:$pg_settings" "sqlite:$work/big.db"; do
    for binary in "${binaries[@]}"; do
      read -r t c m < <(best_of "$binary" --db "$source" --table big "$work/big-db.var" "${opts[@]}")
      # The last run's messages name the rows and bytes it received.
      read -r rows bytes < <(sed -n \
        's/.*(\([0-9]*\) rows of counts, \([0-9]*\) bytes received.*/\1 \2/p' "$work/err")
      label="${source%%:*}, $k"
      [ "$binary" != "$build/lingmine" ] && label+=" (before)"
      printf '%-34s %8s %8s %12s %10s %10s\n' "$label" "$t" "$c" "$bytes" "$rows" "$m"
    done
  done
done
