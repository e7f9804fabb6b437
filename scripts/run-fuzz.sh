#!/bin/sh
# Runs every fuzz target built in BUILD/fuzz for SECONDS seconds each, from the
# seed corpus in tests/fuzz/corpus/<target>/ and a working corpus kept in the
# build folder. A crash, a failed check, a leak, a hang or a run past the
# memory limit is a finding: its input is kept as BUILD/findings/<target>-*
# and the script fails.
set -eu
build=$(cd "${1:?build folder}" && pwd)
seconds=${2:?seconds per target}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
mkdir -p "$build/findings"
for target in "$build"/fuzz/*_fuzz; do
  name=$(basename "$target")
  seeds="$root/tests/fuzz/corpus/$name"
  work="$build/corpus/$name"
  mkdir -p "$work"
  echo "== $name: $seconds s"
  if ! "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$name-" \
      "$work" "$seeds" >"$build/$name.log" 2>&1; then
    echo "!! $name found a fault; the input is in $build/findings/, the report in $build/$name.log"
    tail -n 40 "$build/$name.log"
    status=1
  fi
  grep -E '^stat::number_of_executed_units' "$build/$name.log" | sed "s/^/   /" || true
done
exit $status
