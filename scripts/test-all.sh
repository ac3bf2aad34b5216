#!/usr/bin/env bash
# Installs what the project needs, builds it twice (debug, and with ASan+UBSan) and runs every
# test suite: unit, integration (zelq-headless), GUI (the real window under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
for preset in debug asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

ctest --preset debug -j "$jobs"
# GUI libraries leak a little on their own; those leaks are listed in tests/lsan.supp.
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" ctest --preset asan -j "$jobs"
