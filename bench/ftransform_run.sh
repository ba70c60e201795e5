#!/bin/sh
# Times whole F-transform runs of lingmine on generated data: one million
# records, three antecedents with 10 nodes each (1000 cells) and one
# succedent, r = 0.0001, gamma = 0.2. Prints each run's processor time
# (user + system) and peak memory, and the best wall time of three; the
# target is at most 3 seconds.
#
#   bench/ftransform_run.sh [BUILD_DIR] [RECORDS]
#
# BUILD_DIR (default build-release) must hold lingmine and bench/gen_data,
# best built with -DCMAKE_BUILD_TYPE=Release.
set -eu

build=${1:-build-release}
records=${2:-1000000}
lingmine=$build/lingmine
gen_data=$build/bench/gen_data
for tool in "$lingmine" "$gen_data"; do
    if [ ! -x "$tool" ]; then
        echo "missing $tool: build lingmine and gen_data in $build first" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen_data" --records "$records" --columns 4 -o "$work/ft.dat"

# Contexts: each column's range, so that the nodes spread over the data.
awk '/^#/ { next }
     !names { split($0, name); names = 1; next }
     { for (i = 1; i <= 4; i++) {
           if (!seen || $i < lo[i]) lo[i] = $i
           if (!seen || $i > hi[i]) hi[i] = $i
       }
       seen = 1 }
     END { for (i = 1; i <= 4; i++)
               printf "%s: %d: [%.3f, %.3f]\n", name[i], i < 4 ? 10 : -1, lo[i] - 0.0005, hi[i] + 0.0005 }' \
    "$work/ft.dat" > "$work/ft.var"

best=
for run in 1 2 3; do
    /usr/bin/time -f "%e %U %S %M" -o "$work/time" \
        "$lingmine" --quiet --method ftransform -r 0.0001 -g 0.2 "$work/ft.dat" "$work/ft.var" \
        > "$work/report.txt"
    read -r seconds user sys peak < "$work/time"
    echo "run $run: $seconds s (processor $(echo "$user + $sys" | bc) s), peak $((peak >> 10)) MB"
    if [ -z "$best" ] || [ "$(echo "$seconds < $best" | bc)" = 1 ]; then
        best=$seconds
    fi
done
tail -n 1 "$work/report.txt"
echo "accepted cells: $(grep -c "^approx_" "$work/report.txt" || true)"
echo "best: $best s for $records records"
