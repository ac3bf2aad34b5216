#!/usr/bin/env bash
# Runs one Windows program under Wine with the project's prefix: wine-run.sh PROGRAM.exe [ARGS...]
# The toolchain file names this as CMake's emulator, so ctest runs the cross-built tests with it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
zelq_wine_ready
exec wine "$@"
