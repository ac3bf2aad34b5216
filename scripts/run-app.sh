#!/usr/bin/env bash
# Installs what the project needs, builds the application and starts it.
#   run-app.sh          against simulated televisions and a local release host (no TV needed)
#   run-app.sh --real   as it is, for a television on this network
set -euo pipefail
cd "$(dirname "$0")/.."

real=false
if [ "${1:-}" = "--real" ]; then
  real=true
  shift
fi

bash scripts/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)" --target zelq-tv-install zelq_resources

if $real; then
  exec ./build/debug/zelq-tv-install "$@"
fi
exec bash testbed/demo/run-demo.sh build/debug "$@"
