#!/usr/bin/env bash
# The reports of runs on database tables against those of the same rows read
# from files: every bundled table (and one with missing values), loaded with
# COPY into a PostgreSQL server started here and into a SQLite file, for
# every quantifier and condition length. The server runs as an unprivileged
# user in a scratch folder, on a Unix socket only, and is stopped however the
# test ends.
#   server_reports.sh LINGMINE EXAMPLES_DIR WORK_DIR [all|spread]
# "spread" runs every seventh case of the table x quantifier x length grid:
# nine cases that still take each table, quantifier and length (for a build
# where each run is slow). Length "1a" is 1 with the atomic range: few labels,
# so the database groups the conditions itself.
set -u
lingmine=$1
examples=$2
work=$3
cases=${4:-all}

python=/usr/bin/python3
# shellcheck source=tests/db/scratch_server.sh
source "$(dirname "$0")/scratch_server.sh"

rm -rf "$work"
mkdir -p "$work"
trap scratch_server_stop EXIT
scratch_server_start
started=$?
if [ $started = 77 ]; then
  echo "skipped"
  exit 77
fi
[ $started = 0 ] || exit 1
conn="postgresql:$pg_settings"

# name data-file var-file: a CSV copy of the data (comments dropped, a .dat
# file's blanks made commas) is loaded into both databases.
tables=()
declare -A local_data
add_table() {
  local name=$1 data=$2 vars=$3
  case "$data" in
    *.csv) grep -v '^#' "$data" >"$work/$name.csv" ;;
    *) grep -v -e '^#' -e '^[[:space:]]*$' "$data" | sed -e 's/^[[:space:]]*//' \
         -e 's/[[:space:]][[:space:]]*$//' -e 's/[[:space:]][[:space:]]*/,/g' >"$work/$name.csv" ;;
  esac
  cp "$vars" "$work/$name.var"
  # The local run reads a copy of the bundled file itself.
  mkdir -p "$work/local"
  cp "$data" "$work/local/"
  local_data[$name]=$work/local/$(basename "$data")
  tables+=("$name")
}
add_table cars_dat "$examples/cars.dat" "$examples/cars.var"
add_table cars_csv "$examples/cars.csv" "$examples/cars.var"
add_table seattle "$examples/seattle.dat" "$examples/seattle.var"
# Missing values in several columns, none in others.
grep -v '^#' "$examples/cars.csv" |
  awk -F, 'BEGIN { OFS = "," } NR > 1 && NR % 9 == 0 { $3 = "" } NR > 1 && NR % 14 == 0 { $6 = "" } { print }' \
  >"$work/gaps.csv"
cp "$examples/cars.var" "$work/gaps.var"
local_data[gaps]=$work/gaps.csv
tables+=(gaps)

for t in "${tables[@]}"; do
  scratch_load_csv "$t" "$work/$t.csv" || exit 1
done
specs=()
for t in "${tables[@]}"; do specs+=("$t=$work/$t.csv"); done
"$python" "$(dirname "$0")/load_sqlite.py" "$work/tables.db" "${specs[@]}" || exit 1

failed=0
runs=0
case_number=-1
for t in "${tables[@]}"; do
  for q in implicational reduction symmetrical; do
    for k in full 1 2 3 1a; do
      case_number=$((case_number + 1))
      [ "$cases" = spread ] && [ $((case_number % 7)) != 0 ] && continue
      opts=(--quantifier "$q" --quiet)
      case $k in
        full) ;;
        1a) opts+=(--max-length 1 --range atomic) ;;
        *) opts+=(--max-length "$k") ;;
      esac
      # The three runs of a case side by side: the test's time is mostly
      # waiting for processes to start and the databases to answer.
      "$lingmine" "${local_data[$t]}" "$work/$t.var" "${opts[@]}" >"$work/local.out" 2>"$work/local.err" &
      local_run=$!
      "$lingmine" --db "$conn" --table "$t" "$work/$t.var" "${opts[@]}" >"$work/pg.out" 2>"$work/pg.err" &
      pg_run=$!
      "$lingmine" --db "sqlite:$work/tables.db" --table "$t" "$work/$t.var" "${opts[@]}" \
        >"$work/sqlite.out" 2>"$work/sqlite.err" &
      sqlite_run=$!
      wait $local_run
      local_status=$?
      for source in pg sqlite; do
        if [ $source = pg ]; then wait $pg_run; else wait $sqlite_run; fi
        status=$?
        runs=$((runs + 1))
        if [ $status != $local_status ] || ! cmp -s "$work/local.out" "$work/$source.out"; then
          echo "FAILED: $t $q $k $source (status $status, local $local_status)"
          cat "$work/$source.err"
          diff "$work/local.out" "$work/$source.out" | head -n 20
          failed=1
        fi
      done
    done
  done
done
echo "$runs database runs compared"
exit $failed
