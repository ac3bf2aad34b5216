#!/usr/bin/env bash
# Builds the release-optimised app and runs the start-up benchmark under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset bench >/dev/null
cmake --build --preset bench --target zelq-gui-test-host
ui_dir=build/bench/ui-dist
exec xvfb-run -a -s "-screen 0 1280x800x24" \
  node bench/startup/run.mjs --host build/bench/zelq-gui-test-host --page "$ui_dir" \
  --runs "${RUNS:-5}" --out bench/results/startup.json
