#!/usr/bin/env bash
# Builds this smoke project against a Windows deps folder with the MinGW toolchain and runs its
# tests under Wine through ctest: an HTTPS GET with curl and OpenSSL against nginx on loopback,
# a .tar.gz round trip with libarchive, GoogleTest/GoogleMock with Boost.Asio and nlohmann/json,
# and a check that the programs need no DLL beyond Windows' own.
#   run-smoke.sh [DEPS]   DEPS: the deps folder, default ZELQ_WINDOWS_DEPS or its default
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../.." && pwd)
export ZELQ_WINDOWS_DEPS="${1:-${ZELQ_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/zelq-windows-deps}}"
jobs=$(($(nproc) < 2 ? $(nproc) : 2))

source "$here/../wine-env.sh"
zelq_wine_ready

build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
log="$build/build.log"
if ! { cmake -G Ninja -S "$here" -B "$build" --toolchain "$repo/cmake/toolchains/mingw-w64.cmake" \
         -DZELQ_WINDOWS_DEPS="$ZELQ_WINDOWS_DEPS" -DCMAKE_BUILD_TYPE=Release &&
       cmake --build "$build" -j "$jobs"; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
if ! ctest --test-dir "$build" -V -j "$jobs" --no-tests=error >"$build/ctest.log" 2>&1; then
  cat "$build/ctest.log" >&2
  echo "The smoke test failed" >&2
  exit 1
fi
# Each test's name and time, and what the programs printed to show their work.
shown='hello|refused|libcurl|trusted|[0-9]+-byte|[a-z_]+\.exe:'
if ! grep -E "Test +#|^[0-9]+: ($shown)|tests passed" "$build/ctest.log"; then
  cat "$build/ctest.log" >&2
  echo "The smoke test passed, but its log (above) shows none of its tests' work" >&2
  exit 1
fi
