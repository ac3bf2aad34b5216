#!/usr/bin/env bash
# start_install end to end on Windows: LG's real webOS tools, run by the shipped Node for Windows
# under Wine, through zelq-headless.exe, against the simulated LG television (testbed/lg-tv) at
# 10.77.0.2 in the run's network namespace (scripts/windows/test.sh names it in
# ZELQ_WINDOWS_NETNS; without it, skipped with 77). The release host is not up (the test runs
# after it stops), so the shipped package is installed.
#   lg_real_tools_test.sh HEADLESS RESOURCES STATE
set -euo pipefail
headless=$1 resources=$2 state=$3
here=$(cd "$(dirname "$0")" && pwd)
testbed="$here/../../testbed"
ns=${ZELQ_WINDOWS_NETNS:-}
if [ -z "$ns" ]; then
  echo "needs the network namespace of scripts/windows/test.sh (root); skipped"
  exit 77
fi
source "$here/../../scripts/windows/wine-env.sh"
zelq_wine_ready

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
check() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

rm -rf "$state"
mkdir -p "$state/home" "$state/tmp"
bash "$testbed/lg-tv/lg-tv.sh" up "$ns" "$state/tv" 10.77.0.2 A1B2C3
trap 'bash "$testbed/lg-tv/lg-tv.sh" down "$state/tv"' EXIT

request='{"id":1,"cmd":"start_install","args":{"ip":"10.77.0.2","passphrase":"A1B2C3"}}'
status=0
echo "$request" | APPDATA="$(winepath -w "$state/home")" TMP="$(winepath -w "$state/tmp")" \
  TEMP="$(winepath -w "$state/tmp")" timeout 300 wine "$headless" \
  --resources "$(winepath -w "$resources")" >"$state/out.jsonl" 2>"$state/err.txt" || status=$?
echo "zelq-headless.exe said:"
cat "$state/out.jsonl"
check "zelq-headless.exe ended with 0" [ "$status" = 0 ]
events=$(sed -n 's/^{"event":"install-progress","payload":"\([A-Za-z]*\)"}.*$/\1/p' "$state/out.jsonl" |
  tr -d '\r' | paste -sd, -)
check "every stage, in order ($events)" \
  [ "$events" = "Downloading,Validating,Authorizing,Installing,Launching,Completed" ]
check "the shipped package, installed" \
  grep -q '"ok":{"version":"incluida","source":"bundled"}' "$state/out.jsonl"
check "on the television" grep -q com.zelq.iptvplayer "$state/tv/installed.json"
check "and started there" grep -q com.zelq.iptvplayer "$state/tv/launched.log"
sessions="$state/home/ZELQ TV INSTALL/Sessions"
check "no session folder left" [ -z "$(ls -A "$sessions" 2>/dev/null)" ]
check "no temporary file left" [ -z "$(ls -A "$state/tmp")" ]
no_tool_running() { ! pgrep -f "resources.runtime.node" >/dev/null; }
check "no tool left running" no_tool_running
