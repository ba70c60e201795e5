#!/usr/bin/env bash
# Processor time and peak memory of two commits on the same 1,000,000-record
# tables: 8 columns (every rule) and 15 columns with --max-length 3. Each
# commit is built in Release in a folder of its own, the runs of the two
# alternate (a load that comes and goes hits both alike), and each figure is
# the least processor time (user + system) of RUNS runs (default 5) with the
# peak resident size over them. LINGMINE_THREADS is passed on.
# Usage: bench/speed_against_commit.sh OLD_COMMIT [NEW_COMMIT [WORK_DIR]]
#   NEW_COMMIT defaults to main, WORK_DIR to /tmp/lingmine-speed (kept, so that
#   the builds are incremental on a second call).
# With SAME=1 it times nothing and checks instead that NEW gives OLD's report
# and rule bases beside the data byte for byte on both tables at full length
# and --max-length 2, 3 and 4, NEW at 1, 2 and 5 threads (exit status 1 on a
# difference).
set -euo pipefail
cd "$(dirname "$0")/.."
old=${1:?usage: $0 OLD_COMMIT [NEW_COMMIT [WORK_DIR]]}
new=${2:-main}
work=${3:-/tmp/lingmine-speed}
runs=${RUNS:-5}
mkdir -p "$work"

# Builds the command line of COMMIT into $work/NAME; prints its path.
build() {
  local commit=$1 name=$2
  rm -rf "$work/$name-src"
  mkdir -p "$work/$name-src"
  git archive "$commit" | tar -x -C "$work/$name-src"
  cmake -S "$work/$name-src" -B "$work/$name-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DLINGMINE_GUI=OFF -DLINGMINE_TESTS=OFF -DLINGMINE_BENCH=ON \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
  cmake --build "$work/$name-build" -j 2 --target lingmine gen_data >/dev/null
  find "$work/$name-build" -name lingmine -type f -perm -u+x | head -1
}
old_bin=$(realpath "$(build "$old" old)")
new_bin=$(realpath "$(build "$new" new)")
gen=$(find "$work/new-build" -name gen_data -type f -perm -u+x | head -1)

data="$work/data"
mkdir -p "$data"
[ -f "$data/m8.dat" ] || "$gen" --records 1000000 --columns 8 -o "$data/m8.dat"
[ -f "$data/w15.dat" ] || "$gen" --records 1000000 --columns 15 -o "$data/w15.dat"
# The first run writes each variable file, so that both commits read the same.
"$new_bin" "$data/m8.dat" >/dev/null 2>&1 || true
"$new_bin" "$data/w15.dat" --max-length 1 >/dev/null 2>&1 || true

# Each commit runs in a folder of its own holding a copy of the table, since
# a run writes its rule bases beside the data.
same_outputs() {
  local status=0 table length threads f
  for table in m8 w15; do
    for length in full 2 3 4; do
      local args=()
      [ "$length" = full ] || args=(--max-length "$length")
      local differ=0
      for threads in old 1 2 5; do
        local dir="$work/same-$threads" bin=$new_bin
        [ "$threads" = old ] && bin=$old_bin
        rm -rf "$dir"
        mkdir -p "$dir"
        cp "$data/$table.dat" "$data/$table.var" "$dir/"
        (cd "$dir" && LINGMINE_THREADS=${threads/old/2} "$bin" "$table.dat" "${args[@]}" \
          >report 2>err) || true
        [ "$threads" = old ] && continue
        for f in report err "$table.rb" "${table}2.rb"; do
          if ! cmp -s "$work/same-old/$f" "$dir/$f"; then
            echo "$table, length $length, $threads threads: $f differs" >&2
            differ=1
          fi
        done
      done
      [ "$differ" = 0 ] && echo "$table, length $length: the same report and rule bases at 1, 2 and 5 threads"
      [ "$differ" = 0 ] || status=1
    done
  done
  rm -rf "$work"/same-*
  return "$status"
}
if [ "${SAME:-0}" = 1 ]; then
  same_outputs
  exit $?
fi

# Runs both commits in turn RUNS times on one case; prints for each the least
# processor time and the peak resident size in kB.
compare() {
  local label=$1
  shift
  local -A least=() peak=()
  local u s m cpu which
  for _ in $(seq "$runs"); do
    for which in old new; do
      local bin=$old_bin
      [ "$which" = new ] && bin=$new_bin
      /usr/bin/time -f "%U %S %M" -o "$work/time" "$bin" "$@" >/dev/null 2>"$work/err" || {
        cat "$work/err" >&2
        return 1
      }
      read -r u s m <"$work/time"
      cpu=$(awk "BEGIN{printf \"%.2f\", $u + $s}")
      if [ -z "${least[$which]:-}" ] || awk "BEGIN{exit !($cpu < ${least[$which]})}"; then
        least[$which]=$cpu
      fi
      [ "$m" -gt "${peak[$which]:-0}" ] && peak[$which]=$m
    done
  done
  printf '%s: %s %s s, %s kB; %s %s s, %s kB; ratio %.3f\n' "$label" \
    "$old" "${least[old]}" "${peak[old]}" "$new" "${least[new]}" "${peak[new]}" \
    "$(awk "BEGIN{print ${least[new]} / ${least[old]}}")"
}

echo "least processor time (user + system) of $runs alternating runs, peak resident size"
compare "1M x 8, every rule" "$data/m8.dat"
compare "1M x 15, --max-length 3" "$data/w15.dat" --max-length 3
