#!/usr/bin/env bash
# Runs lingmine for one case folder and compares what it leaves with the
# case's expectations:
#   args      one argument per line; @DIR@ stands for the work folder
#   status    the expected exit status
#   stdout    the expected report, byte for byte
#   setup     (optional) shell lines run in the work folder first; $LINGMINE
#             is the program, so that a case can prepare files with it; an
#             exit status of 77 skips the case
#   stderr    (optional) a text the messages must contain
#   expect/   (optional) files the run must leave, byte for byte, with the
#             work folder's path written as @DIR@
#   absent    (optional) names of files the run must not leave
#   check     (optional) shell lines run in the work folder afterwards; the
#             case fails when they fail
# How lingmine runs:
#   requires  (optional) "root": skipped (status 77) unless run as root;
#             "unsanitized": skipped in a sanitizer build
#   limits    (optional) shell lines run in lingmine's shell just before it
#             starts (ulimit -f 1, exec < small.dat)
#   stdout-to (optional) where the report goes instead of being compared:
#             "full" /dev/full, "null" /dev/null, "closed" a closed descriptor, "gone" a pipe
#             whose reader has gone
#   signal    (optional) "NAME SECONDS": the signal is sent that many seconds
#             after lingmine starts; "NAME after TEXT": once its messages hold
#             TEXT (within 30 seconds)
# The work folder starts as a copy of the shared data folder.
set -u
lingmine=$1
case_dir=$2
data_dir=$3
work=$4

if [ -f "$case_dir/requires" ] && [ "$(cat "$case_dir/requires")" = root ] && [ "$(id -u)" != 0 ]; then
  echo "skipped: needs root"
  exit 77
fi
if [ -f "$case_dir/requires" ] && [ "$(cat "$case_dir/requires")" = unsanitized ] &&
  ldd "$lingmine" 2>/dev/null | grep -q 'lib[alt]san'; then
  echo "skipped: needs a build without sanitizers"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work"
cp -R "$data_dir"/. "$work"/
cd "$work" || exit 1
if [ -f "$case_dir/setup" ]; then
  LINGMINE=$lingmine bash "$case_dir/setup"
  setup_status=$?
  # A setup that finds no means for its case (a loop device) skips it.
  if [ "$setup_status" = 77 ]; then
    echo "skipped: the setup cannot prepare this case here"
    exit 77
  fi
  [ "$setup_status" = 0 ] || { echo "setup failed"; exit 1; }
fi

args=()
while IFS= read -r line || [ -n "$line" ]; do
  args+=("${line//@DIR@/$work}")
done < "$case_dir/args"

stdout_to=
[ -f "$case_dir/stdout-to" ] && stdout_to=$(cat "$case_dir/stdout-to")
run() {
  if [ -f "$case_dir/limits" ]; then
    . "$case_dir/limits" || { echo "limits failed"; exit 1; }
  fi
  case "$stdout_to" in
    full) exec "$lingmine" "${args[@]}" > /dev/full ;;
    null) exec "$lingmine" "${args[@]}" > /dev/null ;;
    closed) exec "$lingmine" "${args[@]}" >&- ;;
    gone)
      # A pipe whose reading end is closed before lingmine writes a byte.
      exec python3 -c 'import os, sys
r, w = os.pipe()
os.close(r)
os.dup2(w, 1)
os.execv(sys.argv[1], sys.argv[1:])' "$lingmine" "${args[@]}" ;;
    *) exec "$lingmine" "${args[@]}" > "$work/.stdout" ;;
  esac
}
if [ -f "$case_dir/signal" ]; then
  read -r signal_name signal_after signal_text < "$case_dir/signal"
  ( run ) 2> "$work/.stderr" &
  pid=$!
  if [ "$signal_after" = after ]; then
    for _ in $(seq 600); do
      grep -qF -- "$signal_text" "$work/.stderr" && break
      sleep 0.05
    done
  else
    sleep "$signal_after"
  fi
  kill -s "$signal_name" "$pid"
  wait "$pid"
  status=$?
else
  ( run ) 2> "$work/.stderr"
  status=$?
fi
[ -f "$work/.stdout" ] || : > "$work/.stdout"

fail=0
if [ -f "$case_dir/check" ] && ! bash "$case_dir/check"; then
  echo "check failed:"
  cat "$case_dir/check"
  fail=1
fi
expected_status=$(cat "$case_dir/status")
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"
  fail=1
fi
if ! diff -u "$case_dir/stdout" "$work/.stdout"; then
  echo "report differs"
  fail=1
fi
if [ -f "$case_dir/stderr" ] && ! grep -qF -- "$(cat "$case_dir/stderr")" "$work/.stderr"; then
  echo "messages lack: $(cat "$case_dir/stderr")"
  cat "$work/.stderr"
  fail=1
fi
if [ -d "$case_dir/expect" ]; then
  while IFS= read -r -d '' f; do
    name=${f#"$case_dir/expect/"}
    if [ ! -f "$work/$name" ]; then
      echo "missing file $name"
      fail=1
    elif ! sed "s|$work|@DIR@|g" "$work/$name" | diff -u "$f" -; then
      echo "file $name differs"
      fail=1
    fi
  done < <(find "$case_dir/expect" -type f -print0)
fi
if [ -f "$case_dir/absent" ]; then
  while IFS= read -r name; do
    if [ -n "$name" ] && [ -e "$work/$name" ]; then
      echo "file $name should not exist"
      fail=1
    fi
  done < "$case_dir/absent"
fi
exit $fail
