#!/usr/bin/env bash
# Configures, builds and tests the Windows preset under Wine and Xvfb; arguments go to ctest
# (test.sh -R setup). As root, the tests run in a
# network namespace of their own whose loopback also carries 10.77.0.1 and 10.77.0.2, the private
# addresses the LG installs need for their "television" (the Linux suites make such namespaces
# themselves; here Wine's server must live in it, so it is started there and stopped after).
# Without root those tests are skipped.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/wine-env.sh
# Before the build: it lists the tests by running them under Wine, with a short time limit.
zelq_wine_ready

# Where dotnet is, the window and the setup program can be built, so they must be: a build that
# left them out would pass without their tests.
window=(-DZELQ_REQUIRE_WINDOW=ON)
if ! command -v dotnet >/dev/null; then
  echo "No .NET SDK (dotnet; Debian does not package it): the WebView2 SDK cannot be restored, so"
  echo "the Windows window (zelq-tv-install.exe), its setup program and their tests are left out."
  window=(-DZELQ_REQUIRE_WINDOW=OFF)
fi
cmake --preset windows "${window[@]}"
cmake --build --preset windows

# Windows' programs draw their windows (the setup program's, the program's message) on an X
# display of the run's own.
display=(xvfb-run -a -s "-screen 0 1280x800x24")
if [ "$(id -u)" -ne 0 ] || ! command -v ip >/dev/null; then
  exec "${display[@]}" ctest --preset windows "$@"
fi
# A wineserver outside the namespace would create the tests' sockets outside it. The namespace
# has a name, ZELQ_WINDOWS_NETNS, so that a test can start the simulated LG television in it
# (10.77.0.2, for LG's real tools).
wineserver -k 2>/dev/null || true
export ZELQ_WINDOWS_NETNS="zelq-windows-$$"
ip netns add "$ZELQ_WINDOWS_NETNS"
trap 'ip netns pids "$ZELQ_WINDOWS_NETNS" 2>/dev/null | xargs -r kill -9 2>/dev/null || true
      ip netns del "$ZELQ_WINDOWS_NETNS" 2>/dev/null || true' EXIT
ip -n "$ZELQ_WINDOWS_NETNS" link set lo up
ip -n "$ZELQ_WINDOWS_NETNS" addr add 10.77.0.1/32 dev lo
ip -n "$ZELQ_WINDOWS_NETNS" addr add 10.77.0.2/32 dev lo
status=0
ip netns exec "$ZELQ_WINDOWS_NETNS" "${display[@]}" ctest --preset windows "$@" || status=$?
wineserver -k 2>/dev/null || true
exit "$status"
