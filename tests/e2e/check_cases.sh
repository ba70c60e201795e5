#!/usr/bin/env bash
# The generated cases have one source: their generators. Writes every
# generated case into a scratch folder and compares it with the checked-in
# folder of that name, so that a generated case edited by hand fails here.
# Case folders that no generator writes are kept by hand and are their own
# source.
set -u
here=$(cd "$(dirname "$0")" && pwd)
scratch=$1
python=${2:-python3}
rm -rf "$scratch"
mkdir -p "$scratch"
"$python" "$here/write_cases.py" "$scratch" || exit 1
"$python" "$here/write_bad_cases.py" "$scratch" || exit 1
"$python" "$here/write_output_cases.py" "$scratch" || exit 1
"$python" "$here/write_guard_cases.py" "$scratch" || exit 1
fail=0
for generated in "$scratch"/*; do
  name=$(basename "$generated")
  if ! diff -r "$here/cases/$name" "$generated"; then
    fail=1
  fi
done
if [ "$fail" != 0 ]; then
  echo "generated cases in tests/e2e/cases differ from what the generators write;"
  echo "change the generators (tests/e2e/write_*cases.py) and run them"
fi
exit $fail
