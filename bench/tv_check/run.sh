#!/usr/bin/env bash
# Builds the release-optimised benchmark and runs it (as root: it makes a network namespace).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset bench >/dev/null
cmake --build --preset bench --target zelq-bench-tv-check
exec build/bench/bench/zelq-bench-tv-check
