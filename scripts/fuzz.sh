#!/usr/bin/env bash
# Runs every fuzz target for a while (default 300 s each) from its committed seeds plus what
# earlier runs found, and prints how many inputs each tried. Crashes land in build/fuzz/crashes/.
# Fails, naming them, when a target crashed, timed out, ran out of memory or could not run.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
shift || true

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
build=build/fuzz
mkdir -p "$build/crashes"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$build"/fuzz/fuzz_*; do
    if [ -x "$t" ]; then targets+=("$(basename "$t" | sed 's/^fuzz_//')"); fi
  done
  if [ ${#targets[@]} -eq 0 ]; then
    echo "No fuzz targets in $build/fuzz" >&2
    exit 1
  fi
fi
failed=()
for t in "${targets[@]}"; do
  mkdir -p "$build/fuzz/found/$t"
  log="$build/crashes/$t.log"
  if "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$build/crashes/$t-" \
       "$build/fuzz/found/$t" "fuzz/corpus/$t" >"$log" 2>&1; then
    result=ok
  else
    result="FAILED (see $log)"
    failed+=("$t")
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  printf '%-16s %12s executions in %s s  %s\n' "$t" "${runs:-?}" "$seconds" "$result"
done

if [ ${#failed[@]} -gt 0 ]; then
  for t in "${failed[@]}"; do
    log="$build/crashes/$t.log"
    # libFuzzer's own account of what went wrong and where it wrote the input that shows it;
    # the end of the log when it has none (a target that could not start).
    echo "--- $t ($log)" >&2
    grep -E '^(==[0-9]+== ?ERROR|SUMMARY:|artifact_prefix=)' "$log" >&2 || tail -n 20 "$log" >&2
  done
  echo "Fuzzing failed for: ${failed[*]}" >&2
  exit 1
fi
