# Sourced by the run benchmarks. Needs $runs (how many runs) and $work (a
# scratch folder). best_of COMMAND... prints the best wall time in seconds,
# the processor time (user + system) of that run and the peak resident size
# in kB over all runs. When $before_each is set, it is run (untimed) before
# every run.
best_of() {
  local best="" cpu="" peak=0 t u s m
  for _ in $(seq "$runs"); do
    if [ -n "${before_each:-}" ]; then eval "$before_each"; fi
    /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null 2>"$work/err" || {
      cat "$work/err" >&2
      return 1
    }
    read -r t u s m <"$work/time"
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then
      best=$t
      cpu=$(awk "BEGIN{printf \"%.2f\", $u + $s}")
    fi
    [ "$m" -gt "$peak" ] && peak=$m
  done
  echo "$best $cpu $peak"
}
