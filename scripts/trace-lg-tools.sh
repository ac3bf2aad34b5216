#!/usr/bin/env bash
# Runs the end-to-end suite (LG's real tools from the pruned resource folder against the simulated
# television, failure paths included) with every tool traced, then checks that the folder lacked
# nothing the tools looked for, compared with the full install of the same lockfile.
# Needs root (network namespaces) and a finished build of the preset.
#   scripts/trace-lg-tools.sh [PRESET]      PRESET defaults to debug
set -euo pipefail
preset="${1:-debug}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/$preset"
prune="$root/packaging/runtime-prune"

trace="$(mktemp -d)"
trap 'rm -rf "$trace"' EXIT
(
  cd "$root"
  ZELQ_TRACE_DIR="$trace" NODE_OPTIONS="--require \"$prune/trace-preload.cjs\"" \
    ctest --preset "$preset" -L e2e --output-on-failure
)
node "$prune/check-trace.mjs" --trace "$trace" --runtime "$build/resources/runtime" \
  --full "$build/webos-tools-full"
