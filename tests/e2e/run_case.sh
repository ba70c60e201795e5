#!/usr/bin/env bash
# Runs lingmine for one case folder and compares what it leaves with the
# case's expectations:
#   args      one argument per line; @DIR@ stands for the work folder
#   status    the expected exit status
#   stdout    the expected report, byte for byte
#   setup     (optional) shell lines run in the work folder first; $LINGMINE
#             is the program, so that a case can prepare files with it
#   stderr    (optional) a text the messages must contain
#   expect/   (optional) files the run must leave, byte for byte, with the
#             work folder's path written as @DIR@
#   absent    (optional) names of files the run must not leave
# The work folder starts as a copy of the shared data folder.
set -u
lingmine=$1
case_dir=$2
data_dir=$3
work=$4

rm -rf "$work"
mkdir -p "$work"
cp -R "$data_dir"/. "$work"/
cd "$work" || exit 1
if [ -f "$case_dir/setup" ]; then
  LINGMINE=$lingmine bash "$case_dir/setup" || { echo "setup failed"; exit 1; }
fi

args=()
while IFS= read -r line || [ -n "$line" ]; do
  args+=("${line//@DIR@/$work}")
done < "$case_dir/args"

"$lingmine" "${args[@]}" > "$work/.stdout" 2> "$work/.stderr"
status=$?

fail=0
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
