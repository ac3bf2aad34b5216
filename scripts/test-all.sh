#!/usr/bin/env bash
# Installs what the project needs, builds it six ways (with ASan+UBSan; with ThreadSanitizer; the
# libFuzzer targets; for Windows with MinGW-w64; the release presets for Linux and Windows) and
# runs every test suite:
# the page (Vitest, Chromium), unit, integration (zelq-headless), GUI (the real window under
# Xvfb), e2e, each benchmark once at a small size (label bench: that it still runs, untimed),
# each fuzz target for a few seconds, the Windows suites under Wine, and the release-shaped suite
# (the release presets, end to end).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# ccache's entries are found again from a checkout in another folder (CI clones afresh).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
# The Windows cross-build's Debian packages too, here in the foreground: in the background job
# below, a sudo prompt that nobody sees would hold the final `wait` forever.
bash scripts/windows/apt-packages.sh

# The Windows libraries (about 20 minutes of compiling on a cold machine, nothing once built) are
# built beside the Linux suites at the lowest priority: they take the cores only while the suites
# wait (a test on a timer, a browser, a server), and are ready, or nearly, when Wine's turn comes.
# Their own process group, so that a failing suite does not leave them running; signalled only
# while it runs (once ended, its number may be given to another group). It installs nothing and
# reads no terminal: it fails, saying so, if a package went missing since.
windows_deps_log=$(mktemp)
set -m
nice -n 19 bash scripts/windows/build-deps.sh --no-install </dev/null >"$windows_deps_log" 2>&1 &
windows_deps=$!
set +m
stop_windows_deps() {
  if jobs -pr | grep -qx "$windows_deps"; then kill -- -"$windows_deps" 2>/dev/null || true; fi
  rm -f "$windows_deps_log"
}
trap stop_windows_deps EXIT

# The page on its own: types, unit tests (Vitest), the build, browser tests in Chromium, budget.
(
  cd ui
  npm run --silent typecheck
  npm test --silent
  npm run --silent build >/dev/null
  npm run --silent test:browser
  npm run --silent budget
)

# Each preset configured, built and tested in turn (CMakePresets.json: the asan tests take the
# GUI libraries' own leaks from tests/lsan.supp, and WebKit's type-less vtables from
# tests/ubsan.supp; tsan runs the unit and integration suites). The `asan` build runs every suite
# the `debug` build has, under the sanitizers; building `debug` as well would test nothing more.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
for preset in asan tsan fuzz; do
  cmake --workflow --preset "$preset"
done

# Windows: its static libraries (built above from Debian's sources, kept outside the checkout in
# ~/.cache/zelq-windows-deps), then the cross-build, tested under Wine (in a network namespace of
# its own, for the LG installs' private address).
windows_deps_status=0
wait "$windows_deps" || windows_deps_status=$?
cat "$windows_deps_log"
if [ "$windows_deps_status" -ne 0 ]; then
  echo "Building the Windows libraries failed (above)." >&2
  exit 1
fi
bash scripts/windows/test.sh

# The build as it ships (release presets, a host by name, the maker's keys, the system's trust
# store), end to end on both platforms.
bash scripts/test-release.sh
