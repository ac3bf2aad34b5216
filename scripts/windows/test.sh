#!/usr/bin/env bash
# Configures, builds and tests the Windows preset under Wine. As root, the tests run in a network
# namespace of their own whose loopback also carries 10.77.0.1, the private address the LG
# installs need for their "television" (the Linux suites make such namespaces themselves; here
# Wine's server must live in it, so it is started there and stopped after). Without root those
# tests are skipped.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/wine-env.sh

if ! command -v dotnet >/dev/null; then
  echo "No .NET SDK (dotnet; Debian does not package it): the WebView2 SDK cannot be restored, so"
  echo "the Windows window (zelq-tv-install.exe), its setup program and their tests are left out."
fi
cmake --preset windows
cmake --build --preset windows

# Windows' programs draw their windows (the setup program's, the program's message) on an X
# display of the run's own.
display=(xvfb-run -a -s "-screen 0 1280x800x24")
if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null || ! command -v ip >/dev/null; then
  exec "${display[@]}" ctest --preset windows
fi
# A wineserver outside the namespace would create the tests' sockets outside it.
wineserver -k 2>/dev/null || true
status=0
unshare --net bash -c 'ip link set lo up && ip addr add 10.77.0.1/32 dev lo && exec "$@"' \
  namespace "${display[@]}" ctest --preset windows || status=$?
wineserver -k 2>/dev/null || true
exit "$status"
