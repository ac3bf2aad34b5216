#!/usr/bin/env bash
# Starts each shipped LG webOS tool with the shipped Windows Node under Wine, through
# packaging/runtime-prune/check-tools.mjs, as the Linux build does natively:
#   check-tools-wine.sh RUNTIME WORK TOOL...
# Node under Wine cannot write to a Linux pipe (it fails with EBADF), so its output goes through a
# file; and Node's own process start finds only programs named *.exe, so the shipped runtime/node
# runs from a copy named node.exe (the same bytes).
set -euo pipefail
runtime=$1 work=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cp "$runtime/node" "$work/node.exe"
status=0
bash "$here/wine-run.sh" "$work/node.exe" "$here/../../packaging/runtime-prune/check-tools.mjs" \
  --runtime "$runtime" --work "$work/home" "$@" </dev/null >"$work/output.txt" 2>&1 || status=$?
cat "$work/output.txt"
rm -rf "$work"
exit "$status"
