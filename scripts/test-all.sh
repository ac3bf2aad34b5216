#!/usr/bin/env bash
# Installs what the project needs, builds it four ways (debug; with ASan+UBSan; with
# ThreadSanitizer; the libFuzzer targets) and runs every test suite: the page (Vitest, Chromium),
# unit, integration (zelq-headless), GUI (the real window under Xvfb), e2e, and each fuzz target
# for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# The page on its own: types, unit tests (Vitest), the build, browser tests in Chromium, budget.
(
  cd ui
  npm run --silent typecheck
  npm test --silent
  npm run --silent build >/dev/null
  npm run --silent test:browser
  npm run --silent budget
)

jobs=$(nproc)
for preset in debug asan tsan fuzz; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

ctest --preset debug -j "$jobs"
# GUI libraries leak a little on their own; those leaks are listed in tests/lsan.supp.
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" ctest --preset asan -j "$jobs"
ctest --preset tsan -j "$jobs" -L 'unit|integration'
ctest --preset fuzz -j "$jobs"
