#!/usr/bin/env bash
# Installs what the project needs, builds the application and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)" --target zelq-tv-install
exec ./build/debug/zelq-tv-install "$@"
