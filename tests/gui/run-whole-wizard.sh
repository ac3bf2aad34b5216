#!/usr/bin/env bash
# The whole wizard in the real window, inside a network namespace of its own: an LG install
# against the simulated LG television (testbed/lg-tv, with LG's real webOS tools from this build's
# resource folder) and a Samsung install against the simulated Samsung tool; then a second start
# that must open on the remembered television; then a third on the LG television, remembered as
# last renewed long ago, whose reminder renews its Developer Mode session. Screenshots go to
# OUT_DIR. Needs root (exit 77).
# Usage: run-whole-wizard.sh HOST GUI_DIR TESTBED_DIR RESOURCES_DIR OUT_DIR
set -euo pipefail
host=$1 gui=$2 testbed=$3 resources=$4 out=$5
source "$testbed/netns.sh"
if ! netns_possible; then
  echo "needs root for a network namespace"
  exit 77
fi
bash "$testbed/lg-tv/lg-tv.sh" sweep zelq-wiz-
ns=zelq-wiz-$$
dir=$(mktemp -d)
chmod 755 "$dir"
cleanup() {
  bash "$testbed/lg-tv/lg-tv.sh" down "$dir/tv" 2>/dev/null || true
  netns_down "$ns"
  rm -rf "$dir"
}
trap cleanup EXIT

netns_up "$ns" 192.168.77.1/24 10.77.0.1/24
ip -n "$ns" addr add 10.77.0.2/24 dev v1
bash "$testbed/lg-tv/lg-tv.sh" up "$ns" "$dir/tv" 10.77.0.2 A1B2C3

# This build's runtime and LG package, and the simulated Samsung tool with a package.
res=$dir/resources
mkdir -p "$res/samsung" "$dir/home" "$dir/tmp" "$out"
ln -s "$resources/runtime" "$res/runtime"
ln -s "$resources/payload" "$res/payload"
cp "$testbed/fake-samsung/apps2samsung-cli-x64" "$res/samsung/"
head -c 20000 /dev/urandom > "$res/samsung/VADIZIVUZadado.wgt"
printf '2.4.0\n' > "$res/samsung/version.txt"
cat > "$dir/samsung.json" <<'JSON'
{"scan":[{"lines":[{"out":"{\"ok\":true,\"tvs\":[{\"ip\":\"192.168.77.40\",\"developerMode\":true,\"ready\":true}],\"localIp\":\"192.168.77.1\",\"blockedByOs\":false}"}]}],
 "install":[{"lines":[{"err":"Sign-in is needed, opening the browser","delayMs":300},{"err":"Generating author certificate","delayMs":300},
                      {"err":"Installing on TV 192.168.77.40","delayMs":300},{"err":"Launching the app","delayMs":300}]}],
 "installed":[{"lines":[{"out":"zelqIPTVpl.VADIZIVUZadado 2.4.0"}]}]}
JSON

run_window() {
  ip netns exec "$ns" env HOME="$dir/home" TMPDIR="$dir/tmp" ZELQ_SCREENSHOT_DIR="$out" \
    FAKE_SAMSUNG_SCENARIO="$dir/samsung.json" FAKE_SAMSUNG_LOG="$dir/samsung.jsonl" \
    WEBKIT_DISABLE_COMPOSITING_MODE=1 \
    xvfb-run -a -s "-screen 0 1280x800x24" \
    "$host" --harness "$gui/harness.js" --scenario "$gui/scenarios/$1" --resources "$res" --timeout 240
}

status=0
run_window whole_wizard.js || status=$?
run_window remembered_start.js || status=$?
# The LG television remembered instead, its Developer Mode session last renewed on 1 October.
data="$dir/home/.local/share/ZELQ TV INSTALL"
printf '{\n  "ip": "10.77.0.2",\n  "installed_version": "incluida",\n  "brand": "lg"\n}' > "$data/tv.json"
printf '{"10.77.0.2":{"renewed_at":"2026-10-01T10:00:00Z","failed_at":null,"failure":null}}' \
  > "$data/devmode.json"
run_window renew_reminder.js || status=$?

check() { if eval "$2"; then echo "PASS $1"; else echo "FAIL $1"; status=1; fi; }
check "the LG television has the application" 'grep -q com.zelq.iptvplayer "$dir/tv/installed.json"'
check "the LG television launched it" 'grep -q com.zelq.iptvplayer "$dir/tv/launched.log"'
check "the LG install and the reminder each extended Developer Mode, and nothing more was launched" \
  '[ "$(grep -c "\"extend\":true.*\"extended\":true" "$dir/tv/devmode-extend.log")" = 2 ] &&
   [ "$(wc -l < "$dir/tv/devmode-extend.log")" = 2 ] && [ "$(wc -l < "$dir/tv/launched.log")" = 1 ]'
check "the renewal is remembered" '! grep -q 2026-10-01 "$data/devmode.json" &&
  grep -q "\"renewed_at\": \"20" "$data/devmode.json"'
check "the Samsung tool installed and confirmed" '[ "$(grep -c "\"sub\":\"install\"\|\"sub\":\"installed\"" "$dir/samsung.jsonl")" = 2 ]'
# This user's own folder in the temporary folder stays, empty.
check "no temporary file or folder is left" '[ -z "$(ls -A "$dir/tmp" | grep -vx "zelq-tv-install-$(id -u)")" ] &&
  [ -z "$(ls -A "$dir/tmp/zelq-tv-install-$(id -u)" 2>/dev/null)" ]'
exit "$status"
