#!/usr/bin/env bash
# Builds the release-optimised benchmark and runs it.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset bench >/dev/null
cmake --build --preset bench --target zelq-bench-lines
exec build/bench/bench/zelq-bench-lines
