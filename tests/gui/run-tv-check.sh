#!/usr/bin/env bash
# Runs the "Check the TV" and "Copy details" scenario in the real window with the real backend,
# inside a network namespace of its own: the simulated Samsung television at 10.77.0.3 with one
# fault (developer mode given another computer's address), and the fake Samsung tool, whose
# install fails quoting a key. Screenshots go to OUT_DIR. Needs root; exits 77 (skipped) without.
# Usage: run-tv-check.sh HOST GUI_DIR TESTBED_DIR OUT_DIR
set -euo pipefail
host=$1 gui=$2 testbed=$3 out=$4
source "$testbed/netns.sh"
if ! netns_possible; then
  echo "needs root for a network namespace"
  exit 77
fi
bash "$testbed/lg-tv/lg-tv.sh" sweep zelq-chk-  # namespaces of runs killed outright
ns=zelq-chk-$$
dir=$(mktemp -d)
cleanup() {
  bash "$testbed/samsung-tv/samsung-tv.sh" down "$dir/tv" 2>/dev/null || true
  netns_down "$ns"
  rm -rf "$dir"
}
trap cleanup EXIT

netns_up "$ns" 10.77.0.1/24 192.168.77.1/24
ip -n "$ns" addr add 10.77.0.3/24 dev v1
bash "$testbed/samsung-tv/samsung-tv.sh" up "$ns" "$dir/tv" 10.77.0.3 10.77.0.1
touch "$dir/tv/faults/other-computer"

res=$dir/resources
mkdir -p "$res/samsung" "$dir/home" "$dir/tmp" "$out"
cp "$testbed/fake-samsung/apps2samsung-cli-x64" "$res/samsung/"
head -c 20000 /dev/urandom > "$res/samsung/VADIZIVUZadado.wgt"
printf '2.4.0\n' > "$res/samsung/version.txt"
cat > "$dir/samsung.json" <<'JSON'
{"install":[{"lines":[{"err":"Installing on TV 10.77.0.3"},
  {"err":"-----BEGIN PRIVATE KEY-----"},
  {"err":"MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQC7VJTUt9Us8cKj"},
  {"err":"-----END PRIVATE KEY-----"},
  {"err":"error: install failed, author key MIIEvQIBADANBgkqhkiG9w0BAQEFAASCBKcwggSjAgEAAoIBAQC7VJTUt9Us8cKj"}],
  "exit":1}]}
JSON

status=0
ip netns exec "$ns" env HOME="$dir/home" TMPDIR="$dir/tmp" ZELQ_SCREENSHOT_DIR="$out" \
  FAKE_SAMSUNG_SCENARIO="$dir/samsung.json" FAKE_SAMSUNG_LOG="$dir/samsung.jsonl" \
  WEBKIT_DISABLE_COMPOSITING_MODE=1 \
  xvfb-run -a -s "-screen 0 1280x900x24" \
  "$host" --harness "$gui/harness.js" --scenario "$gui/scenarios/tv_check.js" --resources "$res" \
  --timeout 180 || status=$?

check() { if eval "$2"; then echo "PASS $1"; else echo "FAIL $1"; status=1; fi; }
check "the television was asked for its description" 'grep -q "GET /api/v2/" "$dir/tv/api.log"'
exit "$status"
