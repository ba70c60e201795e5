#!/usr/bin/env bash
# The F-transform run of one lingmine against another (e.g. the last commit
# before a change) on generated tables: 1 M x 8 and 1 M x 15 records, with
# variable files that select few columns and many (at this size both keep
# their values between the passes, within the 64 MB allowance; the routes
# that read the file again are compared in the run tests) and one whose
# antecedent context is the column's range (found by a first pass); each at
# 1, 2 and 5 threads, quadratic and
# triangular. Reports, saved associations and JSON exports must be
# byte-identical; prints one line per run and the processor time (user +
# system) and peak memory of each binary.
# Usage: bench/ftransform_compare.sh OLD_LINGMINE NEW_LINGMINE GEN_DATA
# WORK (default /work/tmp-stream) holds the tables (about 170 MB) while it runs.
set -euo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
gen_data=$(realpath "$3")
work=${WORK:-/work/tmp-stream}/ftcompare.$$
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$gen_data" --records 1000000 --columns 8 -o m8.dat
"$gen_data" --records 1000000 --columns 15 --rng 3 -o w15.dat

# Each column's range, then variable files: "COLUMN=ROLE,..." (x: the role 8
# without a context), every other column role 0.
for table in m8 w15; do
  awk '/^#/ { next }
       !named { n = split($0, name); named = 1; next }
       { for (i = 1; i <= n; i++) {
           if (!seen || $i < lo[i]) lo[i] = $i
           if (!seen || $i > hi[i]) hi[i] = $i
         }
         seen = 1 }
       END { for (i = 1; i <= n; i++) printf "%s: 0: [%.3f, %.3f]\n", name[i], lo[i], hi[i] }' \
    "$table.dat" >"$table.ranges"
done
variables() {
  awk -v roles="$2" -F': ' 'BEGIN { n = split(roles, s, ",")
                                   for (i = 1; i <= n; i++) { split(s[i], kv, "="); role[kv[1]] = kv[2] } }
    { r = (NR in role) ? role[NR] : 0; context = $3
      if (r == "x") { r = 8; context = "" }
      printf "%s: %s: %s\n", $1, r, context }' "$1.ranges" >"$3"
}
variables m8 "1=10,2=10,3=10,8=-1" m8-a3.var
variables m8 "1=12,3=9,8=-1" m8-a2.var
variables m8 "1=10,2=x,8=-1" m8-ranged.var
variables w15 "1=10,2=10,3=10,15=-1" w15-a3.var
variables w15 "2=5,4=6,6=4,8=5,10=3,15=-1" w15-a5.var

same=0
differ=0
run() { # BINARY NAME DATA VARS PARTITION THREADS
  local binary=$1 name=$2
  LINGMINE_THREADS=$6 /usr/bin/time -f "%U %S %M" -o "$name.time" "$binary" --quiet \
    --method ftransform -r 0.0001 -g 0.005 --partition "$5" -o "$name.rb" --export "$name.json" \
    "$3" "$4" >"$name.report" 2>"$name.err"
  # The export names its rule base file: the same name for both binaries.
  sed -i "s/$name/RUN/g" "$name.json"
  awk '{ printf "%s %.2f %d\n", "'"$name"'", $1 + $2, $3 / 1024 }' "$name.time" >>times
}
for case in m8:m8-a3 m8:m8-a2 m8:m8-ranged w15:w15-a3 w15:w15-a5; do
  data=${case%%:*}.dat
  vars=${case#*:}.var
  for partition in quadratic triangular; do
    run "$old" old "$data" "$vars" "$partition" 1
    for threads in 1 2 5; do
      run "$new" new "$data" "$vars" "$partition" "$threads"
      label="$vars $partition threads $threads"
      if cmp -s old.report new.report && cmp -s old.rb new.rb && cmp -s old.json new.json; then
        same=$((same + 1))
        echo "same  $label ($(grep -c '^approx_' new.report) associations)"
      else
        differ=$((differ + 1))
        echo "DIFF  $label"
      fi
    done
  done
done
echo "$same runs the same, $differ differ"
awk '{ cpu[$1] += $2; if ($3 > peak[$1]) peak[$1] = $3; n[$1]++ }
     END { for (b in cpu) printf "%s: %d runs, mean processor %.2f s, largest peak %d MB\n",
                                 b, n[b], cpu[b] / n[b], peak[b] }' times
[ "$differ" = 0 ]
