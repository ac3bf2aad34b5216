#!/usr/bin/env bash
# Runs every fuzz target for a while (default 300 s each) from its committed seeds plus what
# earlier runs found, and prints how many inputs each tried. Crashes land in build/fuzz/crashes/.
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
  for t in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$t" | sed 's/^fuzz_//')"); done
fi
for t in "${targets[@]}"; do
  mkdir -p "$build/fuzz/found/$t"
  log="$build/crashes/$t.log"
  if "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$build/crashes/$t-" \
       "$build/fuzz/found/$t" "fuzz/corpus/$t" >"$log" 2>&1; then
    result=ok
  else
    result="FAILED (see $log)"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  printf '%-16s %12s executions in %s s  %s\n' "$t" "${runs:-?}" "$seconds" "$result"
done
